// Holding the calling thread to file modes, also as root.
#include "tests/support/file_modes.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what)
{
    // A test that believes root is held to file modes when it is not would
    // pass without trying what it means to.
    std::perror(what);
    std::abort();
}

}  // namespace

FileModesEnforced::FileModesEnforced() : m_previous(cap_get_proc())
{
    if (!m_previous)
        Fail("cap_get_proc");
    cap_t lowered = cap_dup(m_previous);
    const cap_value_t overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    if (!lowered || cap_set_flag(lowered, CAP_EFFECTIVE, 2, overrides, CAP_CLEAR) != 0 || cap_set_proc(lowered) != 0)
        Fail("lowering CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH");
    cap_free(lowered);
}

FileModesEnforced::~FileModesEnforced()
{
    if (cap_set_proc(m_previous) != 0)
        Fail("restoring the capabilities");
    cap_free(m_previous);
}
