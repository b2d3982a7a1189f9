# Links with lld when the toolchain has it: the app and every test binary link dozens of
# static libraries with debug information, which GNU ld takes many times longer to join.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VEXO_HAVE_LLD)
if(VEXO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
