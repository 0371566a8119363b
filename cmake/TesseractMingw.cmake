# Leptonica and Tesseract for the Windows build: Debian's source packages `leptonlib` and `tesseract`, cross-built
# static with only what the program calls (raw pixels in, text out: no image file libraries, no curl, no archive,
# no training tools, no OpenMP, no legacy engine). Built once per build tree and source package version.
# Provides the imported target glimmet::tesseract (the TessBaseAPI with Leptonica below it).
include(ExternalProject)
include(ProcessorCount)

# The candidate source version of a package, as `apt-get source` would fetch it.
function(glimmet_source_version package out)
    execute_process(COMMAND apt-cache showsrc --only-source ${package} OUTPUT_VARIABLE listing ERROR_QUIET)
    string(REGEX MATCH "Version: ([^\n]+)" found "${listing}")
    if(NOT found)
        message(FATAL_ERROR "No source package ${package}; run tools/install-deps.sh (it adds the deb-src entry)")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Unpacks the package's source into `parent` unless that version is there already; `out` is its folder.
function(glimmet_fetch_source package version parent out)
    string(REGEX REPLACE "^[0-9]+:" "" plain ${version})
    string(REGEX REPLACE "-[^-]+$" "" upstream ${plain})
    if(NOT EXISTS ${parent}/${package}_${plain}.dsc)
        file(REMOVE_RECURSE ${parent})
        file(MAKE_DIRECTORY ${parent})
        message(STATUS "Fetching Debian's ${package} source package ${version}")
        execute_process(COMMAND apt-get source -qq ${package}=${version}
                        WORKING_DIRECTORY ${parent} RESULT_VARIABLE fetch_result OUTPUT_QUIET)
        if(NOT fetch_result EQUAL 0)
            message(FATAL_ERROR "apt-get source ${package} failed; run tools/install-deps.sh")
        endif()
    endif()
    file(GLOB dirs LIST_DIRECTORIES true ${parent}/*-${upstream})
    list(FILTER dirs EXCLUDE REGEX "\\.(tar|dsc|gz|xz|bz2)$")
    list(GET dirs 0 dir)
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

glimmet_source_version(leptonlib LEPTONICA_VERSION)
glimmet_source_version(tesseract TESSERACT_VERSION)
glimmet_fetch_source(leptonlib ${LEPTONICA_VERSION} ${CMAKE_BINARY_DIR}/_deps/leptonlib-source LEPTONICA_SOURCE_DIR)
glimmet_fetch_source(tesseract ${TESSERACT_VERSION} ${CMAKE_BINARY_DIR}/_deps/tesseract-source TESSERACT_SOURCE_DIR)

# One folder per pair of versions: a new source package builds afresh, the same one is never built twice.
string(REPLACE ":" "_" OCR_KEY "leptonica-${LEPTONICA_VERSION}-tesseract-${TESSERACT_VERSION}")
set(OCR_ROOT ${CMAKE_BINARY_DIR}/_deps/${OCR_KEY})
set(OCR_INSTALL_DIR ${OCR_ROOT}/install)
get_filename_component(OCR_TOOLCHAIN_FILE ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
ProcessorCount(OCR_JOBS)
if(OCR_JOBS EQUAL 0)
    set(OCR_JOBS 2)
endif()

file(GLOB LEPTONICA_LIBRARY_FOUND ${OCR_INSTALL_DIR}/lib/libleptonica-*.a)
string(REGEX MATCH "^[0-9.]+" LEPTONICA_UPSTREAM ${LEPTONICA_VERSION})
set(LEPTONICA_LIBRARY ${OCR_INSTALL_DIR}/lib/libleptonica-${LEPTONICA_UPSTREAM}.a)
ExternalProject_Add(leptonica_mingw
    SOURCE_DIR ${LEPTONICA_SOURCE_DIR}
    PREFIX ${OCR_ROOT}
    BINARY_DIR ${OCR_ROOT}/leptonica-build
    INSTALL_DIR ${OCR_INSTALL_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${OCR_TOOLCHAIN_FILE}
        -DCMAKE_INSTALL_PREFIX=${OCR_INSTALL_DIR}
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DBUILD_PROG=OFF
        -DSW_BUILD=OFF
        # Our code hands it raw pixels: none of the image file libraries.
        -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
        -G Ninja
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${OCR_JOBS}
    BUILD_BYPRODUCTS ${LEPTONICA_LIBRARY}
    UPDATE_COMMAND ""
)

set(TESSERACT_LIBRARY ${OCR_INSTALL_DIR}/lib/libtesseract.a)
set(TESSERACT_BUILD_DIR ${OCR_ROOT}/tesseract-build)
ExternalProject_Add(tesseract_mingw
    DEPENDS leptonica_mingw
    SOURCE_DIR ${TESSERACT_SOURCE_DIR}
    PREFIX ${OCR_ROOT}
    BINARY_DIR ${TESSERACT_BUILD_DIR}
    INSTALL_DIR ${OCR_INSTALL_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${OCR_TOOLCHAIN_FILE}
        -DCMAKE_INSTALL_PREFIX=${OCR_INSTALL_DIR}
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DSW_BUILD=OFF
        -DOPENMP_BUILD=OFF
        -DGRAPHICS_DISABLED=ON
        # The "fast" models are LSTM only.
        -DDISABLED_LEGACY_ENGINE=ON
        -DBUILD_TRAINING_TOOLS=OFF
        -DBUILD_TESTS=OFF
        -DDISABLE_ARCHIVE=ON
        -DDISABLE_CURL=ON
        -DINSTALL_CONFIGS=OFF
        -DENABLE_LTO=OFF
        -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
        -DLeptonica_DIR=${OCR_INSTALL_DIR}/lib/cmake/leptonica
        -G Ninja
    # The library alone: its command-line program is not ours to ship.
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target libtesseract -j ${OCR_JOBS}
    INSTALL_COMMAND ${CMAKE_COMMAND} -DSOURCE=<SOURCE_DIR> -DBUILD=<BINARY_DIR> -DPREFIX=${OCR_INSTALL_DIR}
                    -P ${CMAKE_CURRENT_LIST_DIR}/TesseractInstall.cmake
    BUILD_BYPRODUCTS ${TESSERACT_LIBRARY}
    UPDATE_COMMAND ""
)

file(MAKE_DIRECTORY ${OCR_INSTALL_DIR}/include)
add_library(glimmet::leptonica STATIC IMPORTED GLOBAL)
set_target_properties(glimmet::leptonica PROPERTIES IMPORTED_LOCATION ${LEPTONICA_LIBRARY})
add_dependencies(glimmet::leptonica leptonica_mingw)
add_library(glimmet::tesseract STATIC IMPORTED GLOBAL)
set_target_properties(glimmet::tesseract PROPERTIES
    IMPORTED_LOCATION ${TESSERACT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OCR_INSTALL_DIR}/include
    INTERFACE_LINK_LIBRARIES "glimmet::leptonica;ws2_32")
add_dependencies(glimmet::tesseract tesseract_mingw)

# What ships beside the program for it: the models in tessdata\ and the notices, from Debian's packages.
set(OCR_MODELS_SOURCE /usr/share/tesseract-ocr/5/tessdata)
set(OCR_MODELS_DIR ${CMAKE_BINARY_DIR}/bin/tessdata)
set(OCR_NOTICES ${CMAKE_BINARY_DIR}/bin/THIRD-PARTY-NOTICES.txt)
execute_process(COMMAND dpkg-query -W "-f=\${Version}" tesseract-ocr-rus OUTPUT_VARIABLE OCR_MODELS_VERSION)
foreach(model rus eng)
    if(NOT EXISTS ${OCR_MODELS_SOURCE}/${model}.traineddata)
        message(FATAL_ERROR "No ${model}.traineddata: run tools/install-deps.sh (tesseract-ocr-${model})")
    endif()
endforeach()
add_custom_command(
    OUTPUT ${OCR_MODELS_DIR}/rus.traineddata ${OCR_MODELS_DIR}/eng.traineddata ${OCR_NOTICES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OCR_MODELS_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${OCR_MODELS_SOURCE}/rus.traineddata ${OCR_MODELS_SOURCE}/eng.traineddata
            ${OCR_MODELS_DIR}/
    COMMAND ${CMAKE_COMMAND} -DOUT=${OCR_NOTICES} -DTESSERACT=${TESSERACT_SOURCE_DIR}
            -DTESSERACT_VERSION=${TESSERACT_VERSION} -DLEPTONICA=${LEPTONICA_SOURCE_DIR}
            -DLEPTONICA_VERSION=${LEPTONICA_VERSION} -DMODELS_COPYRIGHT=/usr/share/doc/tesseract-ocr-rus/copyright
            -DMODELS_VERSION=${OCR_MODELS_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/ThirdPartyNotices.cmake
    DEPENDS ${OCR_MODELS_SOURCE}/rus.traineddata ${OCR_MODELS_SOURCE}/eng.traineddata
            ${CMAKE_CURRENT_LIST_DIR}/ThirdPartyNotices.cmake
    COMMENT "The recognition models and their notices beside the program"
    VERBATIM)
add_custom_target(glimmet_recognition_files ALL
    DEPENDS ${OCR_MODELS_DIR}/rus.traineddata ${OCR_MODELS_DIR}/eng.traineddata ${OCR_NOTICES})
