# libjpeg-turbo for the Windows build: Debian's source package, cross-built static with SIMD, once per build tree.
# Provides the imported target glimmet::jpeg (libjpeg API).
include(ExternalProject)

set(JPEG_SRC_PARENT ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo-source)
set(JPEG_INSTALL_DIR ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo-install)

file(GLOB JPEG_SOURCE_DIR LIST_DIRECTORIES true ${JPEG_SRC_PARENT}/libjpeg-turbo-*)
if(NOT JPEG_SOURCE_DIR)
    file(MAKE_DIRECTORY ${JPEG_SRC_PARENT})
    message(STATUS "Fetching Debian's libjpeg-turbo source package")
    execute_process(COMMAND apt-get source -qq libjpeg-turbo
                    WORKING_DIRECTORY ${JPEG_SRC_PARENT} RESULT_VARIABLE fetch_result OUTPUT_QUIET)
    file(GLOB JPEG_SOURCE_DIR LIST_DIRECTORIES true ${JPEG_SRC_PARENT}/libjpeg-turbo-*)
    list(FILTER JPEG_SOURCE_DIR EXCLUDE REGEX "\\.(tar|dsc|gz|xz|bz2)")
    if(NOT fetch_result EQUAL 0 OR NOT JPEG_SOURCE_DIR)
        message(FATAL_ERROR "apt-get source libjpeg-turbo failed; run tools/install-deps.sh (it adds the deb-src entry)")
    endif()
endif()
list(FILTER JPEG_SOURCE_DIR EXCLUDE REGEX "\\.(tar|dsc|gz|xz|bz2)")
list(GET JPEG_SOURCE_DIR 0 JPEG_SOURCE_DIR)

set(JPEG_LIBRARY ${JPEG_INSTALL_DIR}/lib/libjpeg.a)
# The sub-build runs in another folder: hand it the toolchain file by its full path.
get_filename_component(JPEG_TOOLCHAIN_FILE ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
ExternalProject_Add(libjpeg_turbo_mingw
    SOURCE_DIR ${JPEG_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo-build
    INSTALL_DIR ${JPEG_INSTALL_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${JPEG_TOOLCHAIN_FILE}
        -DCMAKE_INSTALL_PREFIX=${JPEG_INSTALL_DIR}
        -DCMAKE_BUILD_TYPE=Release
        -DENABLE_SHARED=OFF
        -DENABLE_STATIC=ON
        -DWITH_TURBOJPEG=OFF
        -DWITH_SIMD=ON
        -DREQUIRE_SIMD=ON
        -DCMAKE_ASM_NASM_COMPILER=nasm
        -G Ninja
    BUILD_BYPRODUCTS ${JPEG_LIBRARY}
    UPDATE_COMMAND ""
)

file(MAKE_DIRECTORY ${JPEG_INSTALL_DIR}/include)
add_library(glimmet::jpeg STATIC IMPORTED GLOBAL)
set_target_properties(glimmet::jpeg PROPERTIES
    IMPORTED_LOCATION ${JPEG_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${JPEG_INSTALL_DIR}/include)
add_dependencies(glimmet::jpeg libjpeg_turbo_mingw)
