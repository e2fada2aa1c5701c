# Every outside library comes from a Debian package; these targets name them once.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
# A target whose property MORVANE_LUAJIT_ARCHIVE is true (the program) links LuaJIT's archive whole
# instead of the shared library: its calls into Lua then need no lazy binding, and exec maps one
# library fewer. Whole, so that every entry point of the Lua interface stays exported to plug-ins
# and to the FFI. Everything else links the shared library.
find_library(LUAJIT_ARCHIVE NAMES libluajit-5.1.a REQUIRED)
set(luajit_from_archive "$<BOOL:$<TARGET_PROPERTY:MORVANE_LUAJIT_ARCHIVE>>")
add_library(dep_luajit INTERFACE)
target_include_directories(dep_luajit SYSTEM INTERFACE ${LUAJIT_INCLUDE_DIRS})
target_compile_options(dep_luajit INTERFACE ${LUAJIT_CFLAGS_OTHER})
target_link_libraries(dep_luajit INTERFACE
  "$<${luajit_from_archive}:$<LINK_LIBRARY:WHOLE_ARCHIVE,${LUAJIT_ARCHIVE}>>"
  "$<$<NOT:${luajit_from_archive}>:PkgConfig::LUAJIT>")
add_library(dep::luajit ALIAS dep_luajit)

pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
add_library(dep::minizip ALIAS PkgConfig::MINIZIP)
find_package(ZLIB REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(dep::sdl2 ALIAS PkgConfig::SDL2)
# The engine loads SDL itself when the first window or device needs it: its files see the headers
# only, and the program does not load SDL's dozens of libraries at exec.
add_library(dep_sdl2_headers INTERFACE)
target_include_directories(dep_sdl2_headers SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(dep_sdl2_headers INTERFACE ${SDL2_CFLAGS_OTHER})
add_library(dep::sdl2_headers ALIAS dep_sdl2_headers)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_library(dep::epoxy ALIAS PkgConfig::EPOXY)
# The GL back end loads libepoxy itself when it makes its first context: headers only.
add_library(dep_epoxy_headers INTERFACE)
target_include_directories(dep_epoxy_headers SYSTEM INTERFACE ${EPOXY_INCLUDE_DIRS})
target_compile_options(dep_epoxy_headers INTERFACE ${EPOXY_CFLAGS_OTHER})
add_library(dep::epoxy_headers ALIAS dep_epoxy_headers)

pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
add_library(dep::openal ALIAS PkgConfig::OPENAL)
# The mixer loads OpenAL itself when it first needs it: its files see the headers only.
add_library(dep_openal_headers INTERFACE)
target_include_directories(dep_openal_headers SYSTEM INTERFACE ${OPENAL_INCLUDE_DIRS})
target_compile_options(dep_openal_headers INTERFACE ${OPENAL_CFLAGS_OTHER})
add_library(dep::openal_headers ALIAS dep_openal_headers)

# Debian's Dear ImGui is a static archive taking stb_truetype and stb_rect_pack from libstb. The
# engine loads libstb when ImGui first builds its font atlas: the archive is linked by path, followed
# by the engine's forwarders to libstb (engine/imgui/stb), not by libstb itself.
pkg_check_modules(IMGUI REQUIRED imgui)
pkg_check_modules(STB REQUIRED stb)
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
add_library(dep_imgui INTERFACE)
target_include_directories(dep_imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIRS})
target_link_libraries(dep_imgui INTERFACE ${IMGUI_LIBRARY} vx_imgui_stb m)
add_library(dep::imgui ALIAS dep_imgui)

find_package(tinyxml2 CONFIG REQUIRED)
add_library(dep::tinyxml2 ALIAS tinyxml2::tinyxml2)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(dep_rapidjson INTERFACE)
target_include_directories(dep_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
add_library(dep::rapidjson ALIAS dep_rapidjson)

# LuaSocket's pkg-config files require a lua5.1.pc that does not exist: link the archives by path,
# the socket core whole, so that luaopen_socket_core stays exported from the program. Both archives
# carry the same compat.o, so the mime archive is linked normally: luaopen_mime_core is referenced
# by the script machine, and its helpers come from the socket core.
find_library(LUASOCKET_CORE NAMES liblua5.1-socket.a REQUIRED)
find_library(LUASOCKET_MIME NAMES liblua5.1-mime.a REQUIRED)
add_library(dep_luasocket INTERFACE)
# The archives call LuaJIT: named again after them as a linker flag, which the link line keeps in
# place. Linked with --as-needed, a program that reaches LuaJIT only through them (a benchmark of
# the scene) would otherwise drop the library listed before its only users.
target_link_libraries(dep_luasocket INTERFACE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,${LUASOCKET_CORE}>" ${LUASOCKET_MIME}
  "$<$<NOT:${luajit_from_archive}>:-Wl,--push-state,--no-as-needed,-l${LUAJIT_LIBRARIES},--pop-state>")
add_library(dep::luasocket ALIAS dep_luasocket)

if(MORVANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MORVANE_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Movies: libwebm's callback parser (no pkg-config file), libvpx's decoders, libvorbis on raw packets.
find_library(WEBM_LIBRARY webm REQUIRED)
find_path(WEBM_INCLUDE_DIR webm/webm_parser.h REQUIRED)
add_library(dep_webm INTERFACE)
target_include_directories(dep_webm SYSTEM INTERFACE ${WEBM_INCLUDE_DIR})
target_link_libraries(dep_webm INTERFACE ${WEBM_LIBRARY})
add_library(dep::webm ALIAS dep_webm)

pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
add_library(dep::vpx ALIAS PkgConfig::VPX)

pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis ogg)
add_library(dep::vorbis ALIAS PkgConfig::VORBIS)
# The engine loads the movie libraries through a shared object of its own when the first movie
# opens: the video area's files see the codecs' headers only.
add_library(dep_vpx_headers INTERFACE)
target_include_directories(dep_vpx_headers SYSTEM INTERFACE ${VPX_INCLUDE_DIRS})
target_compile_options(dep_vpx_headers INTERFACE ${VPX_CFLAGS_OTHER})
add_library(dep::vpx_headers ALIAS dep_vpx_headers)
add_library(dep_vorbis_headers INTERFACE)
target_include_directories(dep_vorbis_headers SYSTEM INTERFACE ${VORBIS_INCLUDE_DIRS})
target_compile_options(dep_vorbis_headers INTERFACE ${VORBIS_CFLAGS_OTHER})
add_library(dep::vorbis_headers ALIAS dep_vorbis_headers)

# Navigation meshes: Recast and Detour (no pkg-config or CMake file).
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(dep_recast INTERFACE)
target_include_directories(dep_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(dep_recast INTERFACE ${RECAST_LIBRARY} ${DETOUR_LIBRARY})
add_library(dep::recast ALIAS dep_recast)
# The scene loads Recast and Detour when a navigation mesh is first built or queried
# (engine/navigation/navigation_libraries.cpp): it sees their headers only.
add_library(dep_recast_headers INTERFACE)
target_include_directories(dep_recast_headers SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
add_library(dep::recast_headers ALIAS dep_recast_headers)
