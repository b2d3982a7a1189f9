#pragma once
// VEXO_DCHECK_MAIN_THREAD() at the entry of a method documented "main thread only": in debug
// builds (NDEBUG unset, as in the debug preset) a call from another thread than the bound
// main thread names the method on standard error and aborts. Before any thread is bound as
// the main thread (plain unit tests) there is nothing to check. Release builds check nothing.

// The check itself; call it through the macro.
void vexoCheckMainThread(const char* function);
// The scheduler tells the check once a thread is the main thread.
void vexoNoteMainThreadBound();

#ifdef NDEBUG
#define VEXO_DCHECK_MAIN_THREAD() ((void)0)
#else
#define VEXO_DCHECK_MAIN_THREAD() vexoCheckMainThread(__func__)
#endif
