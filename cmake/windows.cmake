# The Windows build (cmake --preset windows): the program's own sources
# (app/, film/, display/, config/, res/) over the layer's Windows shims
# (platform/win32/) and the shared framework, cross-built with mingw-w64
# and statically linked, so that vistrane.scr needs no DLL beside it.
#
# Two of the build's tools run on the machine that builds: they are made
# with its own C++ compiler (VISTRANE_HOST_CXX).
add_link_options(-static -static-libgcc -static-libstdc++)

find_program(VISTRANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED
             DOC "the C++ compiler of the machine that builds, for the build's own tools")

# Programs of this build run under wine, in a prefix of the build's own
# (made on first use); ctest and GoogleTest's discovery go through it.
configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# vistrane_host_tool(NAME SOURCES ... HEADERS ...): a program for the
# building machine, at ${CMAKE_BINARY_DIR}/host/NAME.
function(vistrane_host_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;HEADERS" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/host/${name})
  list(TRANSFORM T_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
  list(TRANSFORM T_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${VISTRANE_HOST_CXX} -std=c++20 -O2 -I${PROJECT_SOURCE_DIR} ${T_SOURCES} -o ${out}
    DEPENDS ${T_SOURCES} ${T_HEADERS}
    COMMENT "Building ${name} for this machine"
    VERBATIM)
  set(${name}_PATH ${out} PARENT_SCOPE)
endfunction()

# ---- the layer --------------------------------------------------------------

# The shims and what of the framework reaches no window; then the
# framework's windows, dialogs and start-up over them.
add_library(vistrane_platform_core STATIC
  platform/trace/trace.cpp
  platform/win32/kernel.cpp
  platform/win32/error.cpp
  platform/win32/profile.cpp
  platform/win32/session.cpp
  platform/win32/window.cpp
  platform/win32/message.cpp
  platform/win32/resources.cpp
  platform/win32/dialog.cpp
  platform/win32/commdlg.cpp
  platform/win32/gdi.cpp
  platform/win32/screen.cpp
  platform/win32/monitors.cpp
  platform/win32/cursor_jumps.cpp
  platform/win32/probe.cpp
  platform/framework/cstring.cpp
  platform/framework/cfile.cpp
  platform/framework/cmdtarget.cpp
  platform/framework/cbrush.cpp
)
target_include_directories(vistrane_platform_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vistrane_platform_core PUBLIC user32 gdi32 comdlg32 shell32 winmm)

add_library(vistrane_platform STATIC
  platform/win32/host.cpp
  platform/framework/cwinapp.cpp
  platform/framework/cwinapp_run.cpp
  platform/framework/startup.cpp
  platform/framework/cwnd.cpp
  platform/framework/afx_wnd_class.cpp
  platform/framework/cdc.cpp
  platform/framework/cdialog.cpp
  platform/framework/data_exchange.cpp
  platform/framework/cfile_dialog.cpp
)
target_link_libraries(vistrane_platform PUBLIC vistrane_platform_core)

add_library(vistrane_winmain OBJECT platform/framework/winmain.cpp)
target_link_libraries(vistrane_winmain PUBLIC vistrane_platform)

# ---- the program --------------------------------------------------------------

add_subdirectory(film)
add_subdirectory(display)
add_subdirectory(config)

# The built-in film, drawn by the same tool as on Linux.
vistrane_host_tool(make_builtin_film
  SOURCES res/builtin_film/make_builtin_film.cpp res/builtin_film/jellyfish.cpp res/films/parts_picture.cpp
          film/film_writer.cpp film/lzw_encode.cpp
  HEADERS res/builtin_film/jellyfish.h res/films/parts_picture.h film/film_writer.h film/lzw_encode.h)
set(BUILTIN_FILM_KFM ${CMAKE_BINARY_DIR}/res/builtin.kfm)
set(BUILTIN_FILM_CPP ${CMAKE_BINARY_DIR}/res/builtin_film_data.cpp)
add_custom_command(
  OUTPUT ${BUILTIN_FILM_KFM} ${BUILTIN_FILM_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND ${make_builtin_film_PATH} ${BUILTIN_FILM_KFM} ${BUILTIN_FILM_CPP}
  DEPENDS ${make_builtin_film_PATH}
  COMMENT "Drawing the built-in film")
set(VISTRANE_BUILTIN_FILM ${BUILTIN_FILM_KFM} CACHE INTERNAL "the built-in film")

add_library(vistrane_res STATIC ${BUILTIN_FILM_CPP} res/resources.cpp res/dialog131.cpp res/version.cpp)
target_include_directories(vistrane_res PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vistrane_res PUBLIC vistrane_platform_core)

# The executable's resources: the script that make_rc writes from res/.
vistrane_host_tool(make_rc
  SOURCES platform/win32/make_rc.cpp res/resources.cpp res/dialog131.cpp res/version.cpp
  HEADERS res/resources.h res/dialog131.h res/version.h res/version_info.h res/icon128.xpm)
set(rc_dir ${CMAKE_BINARY_DIR}/rc)
set(rc_outputs ${rc_dir}/vistrane.rc ${rc_dir}/icon128.ico ${rc_dir}/cursor131.cur ${rc_dir}/vistrane.manifest)
add_custom_command(
  OUTPUT ${rc_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${rc_dir}
  COMMAND ${make_rc_PATH} ${rc_dir}
  DEPENDS ${make_rc_PATH}
  COMMENT "Writing the resource script")
set_source_files_properties(${rc_dir}/vistrane.rc PROPERTIES
  OBJECT_DEPENDS "${rc_dir}/icon128.ico;${rc_dir}/cursor131.cur;${rc_dir}/vistrane.manifest")

add_library(vistrane_app OBJECT app/saver_flags.cpp app/saver_app.cpp)
target_link_libraries(vistrane_app PUBLIC vistrane_display vistrane_config vistrane_film vistrane_res vistrane_platform)

# vistrane.scr: a GUI program of the screen-saver kind.
add_executable(vistrane WIN32 $<TARGET_OBJECTS:vistrane_winmain> ${rc_dir}/vistrane.rc)
target_link_libraries(vistrane PRIVATE vistrane_app)
set_target_properties(vistrane PROPERTIES SUFFIX ".scr")
install(TARGETS vistrane RUNTIME DESTINATION .)

# ---- the release files ----------------------------------------------------------

# vistrane-VERSION-setup.exe (installer/vistrane.nsi, with Debian's NSIS) and
# the portable vistrane-VERSION-windows.zip, in release/: both with a
# stripped copy of vistrane.scr and the text on installing it by hand
# (with Windows' line ends, for Notepad).
find_program(VISTRANE_MAKENSIS makensis DOC "NSIS's compiler (Debian package nsis; scripts/deps.sh windows installs it)")
if(NOT VISTRANE_MAKENSIS)
  message(FATAL_ERROR "no makensis: scripts/deps.sh windows installs it (Debian package nsis)")
endif()
set(release_dir ${CMAKE_BINARY_DIR}/release)
set(VISTRANE_RELEASE_SCR ${release_dir}/files/vistrane.scr)
set(release_readme ${release_dir}/files/README.txt)
set(VISTRANE_SETUP ${release_dir}/vistrane-${VISTRANE_VERSION}-setup.exe CACHE INTERNAL "the Windows installer")
set(VISTRANE_ZIP ${release_dir}/vistrane-${VISTRANE_VERSION}-windows.zip CACHE INTERNAL "the portable zip")
configure_file(${PROJECT_SOURCE_DIR}/installer/README.txt.in ${release_readme} @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
  OUTPUT ${VISTRANE_RELEASE_SCR}
  COMMAND ${CMAKE_STRIP} -o ${VISTRANE_RELEASE_SCR} $<TARGET_FILE:vistrane>
  DEPENDS vistrane
  COMMENT "Stripping vistrane.scr for the release"
  VERBATIM)
add_custom_command(
  OUTPUT ${VISTRANE_SETUP}
  COMMAND ${VISTRANE_MAKENSIS} -V2 -DSCR=${VISTRANE_RELEASE_SCR} -DREADME=${release_readme} -DOUTFILE=${VISTRANE_SETUP}
          ${PROJECT_SOURCE_DIR}/installer/vistrane.nsi
  DEPENDS ${VISTRANE_RELEASE_SCR} ${release_readme} ${PROJECT_SOURCE_DIR}/installer/vistrane.nsi ${PROJECT_SOURCE_DIR}/res/version_info.h
  COMMENT "Making the installer"
  VERBATIM)
# The files' times are the release's date, so that one release makes one zip.
add_custom_command(
  OUTPUT ${VISTRANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${VISTRANE_ZIP} --format=zip --mtime=${VISTRANE_DATE} vistrane.scr README.txt
  WORKING_DIRECTORY ${release_dir}/files
  DEPENDS ${VISTRANE_RELEASE_SCR} ${release_readme}
  COMMENT "Making the portable zip"
  VERBATIM)
add_custom_target(release_files ALL DEPENDS ${VISTRANE_SETUP} ${VISTRANE_ZIP})

if(VISTRANE_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
