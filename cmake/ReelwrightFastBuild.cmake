# What keeps rebuilds short: ccache in front of the compiler when it is
# installed, and precompiled headers for the Qt and GoogleTest headers that
# nearly every window and test source includes.

option(REELWRIGHT_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(REELWRIGHT_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers are cacheable only when ccache may ignore the
  # __DATE__/__TIME__ macros and the defines a header was built with. Paths
  # under the source folder are hashed relative to it and the working folder
  # not at all, so two checkouts with their build folders inside share hits.
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_NOHASHDIR=true
               CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

option(REELWRIGHT_PCH "Precompile the Qt and GoogleTest headers" ON)

set(REELWRIGHT_QT_WIDGET_HEADERS
  <QApplication> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPainter> <QPushButton> <QString> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# A group of targets builds its precompiled header once, in its `owner`, and
# the others reuse that one: a header like these takes longer to precompile
# than it saves in a target of one or two sources. A reused header must have
# been built with the same flags, so owner and users are all compiled as
# position-independent code, as Qt requires of the targets that link it.
function(reelwright_shared_pch owner)
  if(NOT REELWRIGHT_PCH)
    return()
  endif()
  target_precompile_headers(${owner} PRIVATE ${ARGN})
  set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(reelwright_reuse_pch owner)
  if(NOT REELWRIGHT_PCH)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${owner})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
endfunction()
