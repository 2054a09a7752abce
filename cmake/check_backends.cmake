# vistrane_check_backends(): fails the configure step when an executable of
# the project links the window layer (vistrane_platform) without a driver
# backend (vistrane_backend_sdl or vistrane_backend_headless), directly or
# through the libraries it links.

# The targets that TARGET links, directly and through its libraries'
# interfaces, in OUT_VAR.
function(_vistrane_link_closure target out_var)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib ${libs})
      # $<LINK_ONLY:x> (a static library's private dependency) and the
      # ::@(directory) marks of targets linked from another folder.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      string(REGEX REPLACE "::@\\(.*\\)$" "" lib "${lib}")
      string(REGEX REPLACE "^::@" "" lib "${lib}")
      if(TARGET ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Every executable defined in DIR and the folders below it.
function(_vistrane_executables dir out_var)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _vistrane_executables(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(vistrane_check_backends)
  _vistrane_executables(${PROJECT_SOURCE_DIR} executables)
  set(missing)
  foreach(exe ${executables})
    _vistrane_link_closure(${exe} closure)
    if("vistrane_platform" IN_LIST closure
       AND NOT "vistrane_backend_sdl" IN_LIST closure
       AND NOT "vistrane_backend_headless" IN_LIST closure)
      list(APPEND missing ${exe})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "These executables link the window layer (vistrane_platform) but no driver "
      "backend (vistrane_backend_sdl or vistrane_backend_headless): ${names}")
  endif()
endfunction()
