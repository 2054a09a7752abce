# VISTRANE_VERSION and VISTRANE_DATE from res/version_info.h, where the
# sources take them from too; a change there configures the build again.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../res/version_info.h" _vistrane_version_lines
     REGEX "^#define VISTRANE_(VERSION|DATE) \"[^\"]*\"$")
foreach(_line ${_vistrane_version_lines})
  string(REGEX MATCH "^#define (VISTRANE_[A-Z]+) \"([^\"]*)\"$" _ "${_line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT VISTRANE_VERSION MATCHES "^[0-9]+\\.[0-9]+$" OR NOT VISTRANE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "res/version_info.h: no VISTRANE_VERSION \"N.NN\" or VISTRANE_DATE \"YYYY-MM-DD\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../res/version_info.h")
