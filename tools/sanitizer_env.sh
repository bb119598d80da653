# Sourced by tools/sanitize.sh and tools/fuzz.sh: how the sanitizers report.
# - A report aborts the process, so the test or the fuzzer sees it as a failure.
# - Leaks are reported for our code; tools/lsan.supp names the third-party libraries whose
#   lifetime-of-process allocations are not leaks of ours (never Qt or GLib as a whole: they are
#   on the stack of nearly every allocation of ours).
# - The sized-delete check is off: Qt WebEngine's Chromium frees some of its objects through a
#   type of another size (reported in the documentation window's tests), and ASan cannot suppress a
#   check by library. In our code such a delete is a base without a virtual destructor, which the
#   compiler's warnings (errors here) already refuse.
# - Qt WebEngine's Chromium runs its own allocator in a helper process; the sandbox it wants
#   cannot start under ASan's address-space reservation, so it runs without it here.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:detect_odr_violation=0:allocator_may_return_null=1:strict_string_checks=0:new_delete_type_mismatch=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$_root/tools/lsan.supp:print_suppressions=0"
export QTWEBENGINE_DISABLE_SANDBOX=1
# The sanitized code runs several times slower: QtTest's limit for one test function (300 s by
# default) is raised, so that a long data row of a slow machine is not taken for a hang. ctest's
# own time-outs stay as they are.
export QTEST_FUNCTION_TIMEOUT=1200000
