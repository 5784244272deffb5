#pragma once

/// \file
/// Says which lock guards a member and which locks a function expects, so that Clang's thread-safety analysis checks
/// it. Other compilers see nothing. A lock is a type marked KOVRA_CAPABILITY; a guard that holds one for a scope is
/// marked KOVRA_SCOPED_CAPABILITY.
///
/// The body of a function that takes or releases a lock (KOVRA_ACQUIRE, KOVRA_RELEASE, KOVRA_TRY_ACQUIRE) goes
/// unchecked: what a lock type guards of its own is checked only where other code uses it.

#if defined(__clang__)
#define KOVRA_LOCK_RULE(rule) __attribute__((rule))
#else
#define KOVRA_LOCK_RULE(rule)
#endif

#define KOVRA_CAPABILITY(kind) KOVRA_LOCK_RULE(capability(kind))
#define KOVRA_SCOPED_CAPABILITY KOVRA_LOCK_RULE(scoped_lockable)

/// The member may be used only with \p lock held.
#define KOVRA_GUARDED_BY(lock) KOVRA_LOCK_RULE(guarded_by(lock))
/// What the pointer points at may be used only with \p lock held.
#define KOVRA_PT_GUARDED_BY(lock) KOVRA_LOCK_RULE(pt_guarded_by(lock))

/// The lock, a member or a variable, is taken only after \p locks wherever a thread holds both. Clang checks this with
/// -Wthread-safety-beta, within one function and for what a function's rules say that it holds.
#define KOVRA_ACQUIRED_AFTER(...) KOVRA_LOCK_RULE(acquired_after(__VA_ARGS__))

/// The caller holds the locks, and still holds them on return.
#define KOVRA_REQUIRES(...) KOVRA_LOCK_RULE(requires_capability(__VA_ARGS__))
/// The caller does not hold the locks, because the function takes them.
#define KOVRA_EXCLUDES(...) KOVRA_LOCK_RULE(locks_excluded(__VA_ARGS__))

/// The function takes, or releases, the locks (the object itself if none is named).
#define KOVRA_ACQUIRE(...) KOVRA_LOCK_RULE(acquire_capability(__VA_ARGS__))
#define KOVRA_RELEASE(...) KOVRA_LOCK_RULE(release_capability(__VA_ARGS__))
/// The function takes the locks when it returns the value given first.
#define KOVRA_TRY_ACQUIRE(...) KOVRA_LOCK_RULE(try_acquire_capability(__VA_ARGS__))
/// From the call on, the analysis takes the lock as held, for reasons that it cannot see.
#define KOVRA_ASSERT_CAPABILITY(lock) KOVRA_LOCK_RULE(assert_capability(lock))
/// The function returns a reference to \p lock.
#define KOVRA_RETURN_CAPABILITY(lock) KOVRA_LOCK_RULE(lock_returned(lock))

/// The function is left unchecked. Each use says why the analysis cannot follow it.
#define KOVRA_NO_LOCK_RULES KOVRA_LOCK_RULE(no_thread_safety_analysis)
