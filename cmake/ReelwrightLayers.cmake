# Each folder of src/ builds into a library of its own. Its headers are reached
# through an include root that holds one link to the folder, so only targets
# that link the library (directly or through their dependencies) can include
# them: an #include against the direction of the layers fails to compile.
function(reelwright_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
