// Built into every executable of a sanitizer build, so the options hold however the binary
// is started (ctest, a host test spawning vexo-app, a shell) without any environment.
// An option set in the environment still wins over these defaults.

#ifndef VEXO_SANITIZER_SUPPRESSIONS
#error "VEXO_SANITIZER_SUPPRESSIONS must name the folder of the suppression files"
#endif

extern "C" {

const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1";
}

// Libraries loaded after start-up (cmake/LazyLibraries.cmake) keep their thread-local data
// in blocks the loader allocates on first use. This libsanitizer misreads glibc's records of
// those blocks when it tracks them, and the leak check then crashes at exit; untracked, they
// are still roots, as every allocation the loader makes is.
const char* __lsan_default_options() {
    return "suppressions=" VEXO_SANITIZER_SUPPRESSIONS "/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0";
}

// UBSan findings stop the run (halt_on_error) while staying suppressible, which
// -fno-sanitize-recover would not allow.
const char* __ubsan_default_options() {
    return "suppressions=" VEXO_SANITIZER_SUPPRESSIONS "/ubsan.supp:print_stacktrace=1:halt_on_error=1:"
           "print_suppressions=0";
}

// A race report fails the process at exit (exit code 66) once every report is printed.
const char* __tsan_default_options() {
    return "suppressions=" VEXO_SANITIZER_SUPPRESSIONS "/tsan.supp:print_suppressions=0:second_deadlock_stack=1";
}

}
