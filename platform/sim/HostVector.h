// The simulator's page loops in the widest vectors the host has, chosen when the program starts;
// the bits are the same on every host, and a host without them runs the plain loop. Not under
// ThreadSanitizer: the choice is made by resolvers that run at load time, before its runtime is up,
// and its instrumentation of them crashes the program.
#ifndef SIM_HOSTVECTOR_H
#define SIM_HOSTVECTOR_H

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define SIM_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define SIM_VECTOR_CLONES
#endif

#endif
