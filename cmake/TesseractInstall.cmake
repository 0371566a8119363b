# Installs the Tesseract library built alone (its own install wants the command-line program too):
# cmake -DSOURCE=<source> -DBUILD=<build> -DPREFIX=<install> -P TesseractInstall.cmake
file(GLOB library ${BUILD}/libtesseract*.a)
list(GET library 0 library)
file(MAKE_DIRECTORY ${PREFIX}/lib ${PREFIX}/include/tesseract)
file(COPY_FILE ${library} ${PREFIX}/lib/libtesseract.a)
file(GLOB headers ${SOURCE}/include/tesseract/*.h ${BUILD}/include/tesseract/*.h)
file(COPY ${headers} DESTINATION ${PREFIX}/include/tesseract)
