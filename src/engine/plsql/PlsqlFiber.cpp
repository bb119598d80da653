#include "engine/plsql/PlsqlFiber.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace engine {

namespace {

// The per-thread C++ exception state (__cxa_eh_globals of the Itanium ABI): the chain of
// exceptions being handled and the count of those thrown and not yet caught.
struct TEhState {
    void *Caught = nullptr;
    unsigned int Uncaught = 0;
};

TEhState *EhState()
{
    return reinterpret_cast<TEhState *>(abi::__cxa_get_globals());
}

}  // namespace

struct TPlFiber::TImpl {
    ucontext_t Context{};
    ucontext_t Caller{};
    void *Stack = nullptr;  // with a guard page at its low end
    size_t Size = 0;
    TEhState Eh;  // the fiber's exception state while it is switched out
};

TPlFiber::TPlFiber(size_t stackBytes) : F(std::make_unique<TImpl>())
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    F->Size = (stackBytes + page - 1) / page * page + page;
    void *stack = mmap(nullptr, F->Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        throw std::bad_alloc();
    }
    mprotect(stack, page, PROT_NONE);
    F->Stack = stack;
}

TPlFiber::~TPlFiber()
{
    // A fiber left suspended is dropped with its stack: what its frames own is not released.
    munmap(F->Stack, F->Size);
}

void TPlFiber::Entry(unsigned int high, unsigned int low)
{
    auto *self = reinterpret_cast<TPlFiber *>((uintptr_t(high) << 32) | uintptr_t(low));
    try {
        self->FBody();
    } catch (...) {
        self->FError = std::current_exception();
    }
    self->FFinished = true;
    // returning resumes Caller through uc_link
}

void TPlFiber::Start(std::function<void()> body)
{
    FBody = std::move(body);
    FError = nullptr;
    FStarted = false;
    FFinished = false;
    getcontext(&F->Context);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    F->Context.uc_stack.ss_sp = static_cast<char *>(F->Stack) + page;
    F->Context.uc_stack.ss_size = F->Size - page;
    F->Context.uc_link = &F->Caller;
    const auto self = uintptr_t(this);
    makecontext(&F->Context, reinterpret_cast<void (*)()>(&TPlFiber::Entry), 2, unsigned(self >> 32), unsigned(self & 0xffffffffu));
    F->Eh = TEhState();
}

void TPlFiber::Resume()
{
    if (FFinished) {
        return;
    }
    FStarted = true;
    TEhState *eh = EhState();
    const TEhState mine = *eh;
    *eh = F->Eh;
    swapcontext(&F->Caller, &F->Context);
    F->Eh = *eh;
    *eh = mine;
    if (FFinished && FError) {
        std::exception_ptr error = std::exchange(FError, nullptr);
        FBody = nullptr;
        std::rethrow_exception(error);
    }
    if (FFinished) {
        FBody = nullptr;
    }
}

void TPlFiber::Yield()
{
    swapcontext(&F->Context, &F->Caller);
}

}  // namespace engine
