# kv_layer_folders(target folder...): the folders whose headers `target` offers to what links it.
# Each target's include root holds links to its own folders only, so a header of a layer above is
# not found: an upward include is a compile error, not a review comment.
function(kv_layer_folders target)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC RESULT failed)
      if(failed)
        # Where links cannot be made (Windows without the privilege) the layers are not enforced.
        message(STATUS "${target}: no link for ${folder}/ (${failed}); layers not enforced")
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        return()
      endif()
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
