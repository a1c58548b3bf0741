// The simulator's page loops in the widest vectors the host has, chosen when the program starts;
// the bits are the same on every host, and a host without them runs the plain loop.
#ifndef SIM_HOSTVECTOR_H
#define SIM_HOSTVECTOR_H

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SIM_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define SIM_VECTOR_CLONES
#endif

#endif
