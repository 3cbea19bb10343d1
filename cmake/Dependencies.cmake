# Libraries found once for the whole build; every package comes from scripts/install-deps.

find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
if(ORRINEL_BENCH)
    find_package(benchmark REQUIRED)
endif()
# Login item, analytics, the local model servers.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
# Tests only: fake servers on the loopback interface.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Content extraction: PDF, text recognition, image properties and decoding, object detection, movie metadata.
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavutil)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs objdetect)
# The user interface (app/ only): nothing below app/ links Qt.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Network Test Svg)
