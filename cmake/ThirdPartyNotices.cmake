# Writes the notices shipped beside the program for the text recognition's parts, from the licence files of the very
# sources and packages they were built from:
# cmake -DOUT=<file> -DTESSERACT=<source> -DTESSERACT_VERSION=<v> -DLEPTONICA=<source> -DLEPTONICA_VERSION=<v>
#       -DMODELS_COPYRIGHT=<Debian copyright file> -DMODELS_VERSION=<v> -P ThirdPartyNotices.cmake
file(READ ${TESSERACT}/LICENSE apache)
file(READ ${LEPTONICA}/leptonica-license.txt leptonica)
file(READ ${MODELS_COPYRIGHT} models)
set(rule "================================================================================")
file(WRITE ${OUT} "Glimmet reads text from the screen with these components, shipped with it unchanged.

${rule}
Tesseract OCR (Debian source package tesseract ${TESSERACT_VERSION}), built as a static library
Licensed under the Apache License, Version 2.0 (its text is at the end of this file).

${rule}
The \"fast\" text recognition models eng and rus (tessdata\\eng.traineddata, tessdata\\rus.traineddata),
from Debian's packages tesseract-ocr-eng and tesseract-ocr-rus ${MODELS_VERSION}
Licensed under the Apache License, Version 2.0. Their Debian copyright file:

${models}
${rule}
Leptonica (Debian source package leptonlib ${LEPTONICA_VERSION}), built as a static library

${leptonica}
${rule}
${apache}")
