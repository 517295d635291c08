# Each folder of src/ builds into a library of its own (src/core into one per
# subfolder). Its headers are reached through an include root that holds one
# link to the folder, so only targets that link the library (directly or
# through their dependencies) can include them: an #include against the
# direction of the layers fails to compile. `folder` is relative to src/ and
# is also the include prefix: "core/image" gives #include "core/image/image.h".
function(reelwright_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${folder})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
