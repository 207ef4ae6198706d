# Unit tests of the plotting library. Fontconfig is linked to release its
# font cache at the end, so that the leak checker sees only the figures' own leaks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
kalven_unit_test(figures_test SOURCES figures_test.cpp font_caches_released.cpp LIBS kalven_figures PkgConfig::FONTCONFIG)
