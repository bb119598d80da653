#include "engine/plsql/PlsqlFiber.h"

#include <cxxabi.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define BRENVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRENVO_ASAN 1
#endif
#endif
#ifdef BRENVO_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace engine {

namespace {

// AddressSanitizer keeps its own idea of the stack a thread runs on: every switch between stacks
// is announced to it, or it reports the frames of the other stack as errors.
#ifdef BRENVO_ASAN
void StartSwitch(void **fakeStack, const void *bottom, size_t size)
{
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void FinishSwitch(void *fakeStack, const void **bottomOld, size_t *sizeOld)
{
    __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
}
#else
void StartSwitch(void **, const void *, size_t) {}
void FinishSwitch(void *, const void **, size_t *) {}
#endif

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

// The stack the thread runs on now: its lowest usable address and the bytes of stack segments
// (PlRunOnStackSegment) the calls down to here went through. A fiber keeps its own while it is
// switched out.
struct TStackState {
    const char *Low = nullptr;
    size_t SegmentBytes = 0;
};

// What code leaves unused on a stack before going on in a segment: room for the deepest run of
// frames between two checks (a SQL statement with a PL/SQL function in it, say). The sanitizers'
// frames are several times larger.
#ifdef BRENVO_ASAN
constexpr size_t StackMargin = size_t(4) << 20;
#else
constexpr size_t StackMargin = size_t(1) << 20;
#endif
constexpr size_t SegmentSize = size_t(32) << 20;
constexpr size_t SegmentBudget = size_t(256) << 20;

TStackState ThreadStackState()
{
    TStackState state;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
            state.Low = static_cast<const char *>(addr);
        }
        pthread_attr_destroy(&attr);
    }
    return state;
}

TStackState &CurrentStack()
{
    thread_local TStackState state = ThreadStackState();
    return state;
}

thread_local int FibersOnThread = 0;

}  // namespace

struct TPlFiber::TImpl {
    ucontext_t Context{};
    ucontext_t Caller{};
    void *Stack = nullptr;  // with a guard page at its low end
    size_t Size = 0;
    TEhState Eh;  // the fiber's exception state while it is switched out
    TStackState StackState;  // the stack it runs on while it is switched out
    size_t SegmentBytes = 0;  // a stack segment: the segments' bytes down to it, its own included
    // For AddressSanitizer: the caller's stack while the fiber runs, and the fiber's fake stack
    // while it is switched out.
    const void *CallerBottom = nullptr;
    size_t CallerSize = 0;
    void *FakeStack = nullptr;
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
    ++FibersOnThread;
}

TPlFiber::~TPlFiber()
{
    // A fiber left suspended is dropped with its stack: what its frames own is not released.
    munmap(F->Stack, F->Size);
    --FibersOnThread;
}

int PlFibersOnThread()
{
    return FibersOnThread;
}

void TPlFiber::Entry(unsigned int high, unsigned int low)
{
    auto *self = reinterpret_cast<TPlFiber *>((uintptr_t(high) << 32) | uintptr_t(low));
    FinishSwitch(nullptr, &self->F->CallerBottom, &self->F->CallerSize);
    try {
        self->FBody();
    } catch (...) {
        self->FError = std::current_exception();
    }
    self->FFinished = true;
    // returning resumes Caller through uc_link; the fiber's fake stack goes with it
    StartSwitch(nullptr, self->F->CallerBottom, self->F->CallerSize);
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
    F->StackState.Low = static_cast<const char *>(F->Stack) + page;
    F->StackState.SegmentBytes = F->SegmentBytes;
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
    TStackState &stack = CurrentStack();
    const TStackState myStack = stack;
    stack = F->StackState;
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void *callerFake = nullptr;
    StartSwitch(&callerFake, static_cast<char *>(F->Stack) + page, F->Size - page);
    swapcontext(&F->Caller, &F->Context);
    FinishSwitch(callerFake, nullptr, nullptr);
    F->StackState = stack;
    stack = myStack;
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
    StartSwitch(&F->FakeStack, F->CallerBottom, F->CallerSize);
    swapcontext(&F->Context, &F->Caller);
    FinishSwitch(F->FakeStack, &F->CallerBottom, &F->CallerSize);
}

bool PlStackLow()
{
    const char *low = CurrentStack().Low;
    const auto *here = static_cast<const char *>(__builtin_frame_address(0));
    return low && here < low + StackMargin;
}

bool PlRunOnStackSegment(const std::function<void()> &body)
{
    const size_t used = CurrentStack().SegmentBytes;
    if (used + SegmentSize > SegmentBudget) {
        return false;
    }
    TPlFiber segment(SegmentSize);
    segment.F->SegmentBytes = used + SegmentSize;
    segment.Start(body);
    segment.Resume();
    return true;
}

}  // namespace engine
