# kv_layer_folders(target path...): the folders (or single headers) whose headers `target` offers
# to what links it. Each target's include root holds links to its own paths only, so a header of a
# layer above, or of a part beside it that it does not link, is not found: a wrong include is a
# compile error, not a review comment.
function(kv_layer_folders target)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS "${root}/${folder}")
      get_filename_component(parent "${root}/${folder}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC RESULT failed)
      if(failed)
        # Where links cannot be made (Windows without the privilege) the layers are not enforced.
        message(STATUS "${target}: no link for ${folder} (${failed}); layers not enforced")
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        return()
      endif()
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
