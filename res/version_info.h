/* Vistrane's version and date: the one place for them.
 *
 * Plain preprocessor definitions of string and number literals only, so
 * that the C++ sources, a resource compiler (a version resource's .rc
 * file) and CMake (res/CMakeLists.txt reads the lines below) all take them
 * from here. A new release changes these lines and nothing else.
 *
 *   VISTRANE_VERSION        the release: --version of vistrane-sim, kfm and
 *                           the idle daemon's screen saver, and the manual
 *                           pages (the configuration dialog shows
 *                           "Vistrane 1.01")
 *   VISTRANE_DATE           its date, YYYY-MM-DD: --version and the manual
 *                           pages; its year is the last line of the
 *                           dialog's maker's notice
 *   VISTRANE_FILE_VERSION   the version resource's file version, as text
 *   VISTRANE_FILE_VERSION_NUMBERS, VISTRANE_PRODUCT_VERSION_NUMBERS
 *                           the version resource's binary FILEVERSION and
 *                           PRODUCTVERSION (major, minor, 0, 0)
 */
#ifndef VISTRANE_VERSION_INFO_H
#define VISTRANE_VERSION_INFO_H

#define VISTRANE_VERSION "1.01"
#define VISTRANE_DATE "2026-12-20"
#define VISTRANE_FILE_VERSION "1.00"
#define VISTRANE_FILE_VERSION_NUMBERS 1,0,0,0
#define VISTRANE_PRODUCT_VERSION_NUMBERS 1,1,0,0

#endif
