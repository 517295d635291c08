# What keeps rebuilds short: ccache in front of the compiler when it is
# installed, and precompiled headers for the Qt and GoogleTest headers that
# nearly every window and test source includes.

option(REELWRIGHT_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(REELWRIGHT_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers are cacheable only when ccache may ignore the
  # __DATE__/__TIME__ macros and the defines a header was built with.
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
               CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

option(REELWRIGHT_PCH "Precompile the Qt and GoogleTest headers" ON)

set(REELWRIGHT_QT_WIDGET_HEADERS
  <QApplication> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPainter> <QPushButton> <QString> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# Window libraries: the Qt Widgets headers.
function(reelwright_widgets_pch target)
  if(REELWRIGHT_PCH)
    target_precompile_headers(${target} PRIVATE ${REELWRIGHT_QT_WIDGET_HEADERS})
  endif()
endfunction()

# Plain GoogleTest programs.
function(reelwright_test_pch target)
  if(REELWRIGHT_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <filesystem> <string> <vector>)
  endif()
endfunction()

# Programs that drive real windows: GoogleTest, QtTest and the Qt Widgets headers.
function(reelwright_gui_test_pch target)
  if(REELWRIGHT_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <QTest> <QSignalSpy>
                              ${REELWRIGHT_QT_WIDGET_HEADERS})
  endif()
endfunction()
