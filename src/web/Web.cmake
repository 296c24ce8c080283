# The browser front end: WebAssembly with WebGL2, built by Emscripten (emcmake cmake -B build-web).
# Included from the top-level CMakeLists.txt when the toolchain is Emscripten. Links to .js (the
# page is our own index.html) and uses no Emscripten port, so the build works offline.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/*.cpp)
# The desktop front end's drawing, shared: the city view and renderer, the interface renderer and
# the world map and the sound mixer. Left out: the SDL window, audio device and map tool, and the
# FreeType glyph source (FontStb.cpp reads the same faces here).
file(GLOB_RECURSE WEB_SHARED_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/*.cpp)
list(FILTER WEB_SHARED_SOURCES EXCLUDE REGEX
  ".*/frontend/(Window|AudioOut|MapTool|MapToolWindow|Screenshot|ui/Font)\\.cpp$")
add_executable(oikist_web ${WEB_SOURCES} ${WEB_SHARED_SOURCES})
set_target_properties(oikist_web PROPERTIES OUTPUT_NAME oikist SUFFIX ".js")
target_link_libraries(oikist_web PRIVATE oikist_console)
target_include_directories(oikist_web PRIVATE ${CMAKE_SOURCE_DIR}/bench/frontend ${CMAKE_SOURCE_DIR}/tools)
target_include_directories(oikist_web SYSTEM PRIVATE /usr/include/stb)

# The fonts the interface draws with travel with the page.
set(WEB_FONTS
  /usr/share/fonts/opentype/didot/GFSDidotBold.otf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# SHELL: keeps each "--preload-file X@Y" pair whole (CMake would merge repeated flags).
set(WEB_PRELOAD "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  # The world maps' pictures (2.6 MB) would take the download over its budget: the page paints
  # them itself with the tool's own painter (WebWorldMaps.cpp).
  "SHELL:--exclude-file \"*world maps/*.png\"")
foreach(f ${WEB_FONTS})
  if(EXISTS ${f})
    get_filename_component(n ${f} NAME)
    list(APPEND WEB_PRELOAD "SHELL:--preload-file ${f}@/assets/ui/fonts/${n}")
  else()
    message(WARNING "web: font ${f} is missing; the page falls back to what it has")
  endif()
endforeach()

target_link_options(oikist_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_oikist_boot,_oikist_console,_oikist_storage_result,_oikist_bench_frame,_oikist_world_to_screen
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  --pre-js ${CMAKE_SOURCE_DIR}/src/web/oikist-pre.js
  ${WEB_PRELOAD})
set_property(TARGET oikist_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/oikist-pre.js)

# The page beside the program.
add_custom_command(TARGET oikist_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/src/web/index.html ${CMAKE_BINARY_DIR}/index.html)
