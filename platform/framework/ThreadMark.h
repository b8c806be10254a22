#pragma once

namespace qt {

// Whether the calling thread is inside a call (a process call, a state restore, a value the host
// sets) for the call's duration, so that what the call triggers can tell where it runs. Each thread
// keeps its own record of the scopes it is inside: any number of threads may be inside the same
// mark at once without disturbing one another. Lock-free and allocation-free on every thread,
// the audio thread included.
class ThreadMark {
 public:
  class Scope {
   public:
    explicit Scope(const ThreadMark& mark) : mMark(mark), mOuter(sInnermost) { sInnermost = this; }
    ~Scope() { sInnermost = mOuter; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class ThreadMark;
    const ThreadMark& mMark;
    const Scope* mOuter;
    // The calling thread's innermost scope. Initial-exec: in a library loaded by the host, the
    // general model would allocate the thread's block on its first use, on the audio thread too.
    [[gnu::tls_model("initial-exec")]] static inline thread_local const Scope* sInnermost = nullptr;
  };

  bool IsThisThread() const {
    for (const Scope* scope = Scope::sInnermost; scope != nullptr; scope = scope->mOuter) {
      if (&scope->mMark == this) return true;
    }
    return false;
  }
};

}  // namespace qt
