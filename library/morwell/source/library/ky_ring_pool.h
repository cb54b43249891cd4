// A fixed pool of records handed out through a ring of record pointers:
// taken in order and taken back in the order of return, with the count in
// use, so that a full pool refuses instead of handing out a record in use.
#pragma once

#include <cstring>

template <class T, int N>
struct KY_RING_POOL {
    T records[N];
    T* ring[N];
    int take;
    int give;
    int used;
};

// Every record zeroed and free.
template <class T, int N>
void kyRingPoolReset(KY_RING_POOL<T, N>& pool) {
    std::memset(pool.records, 0, sizeof pool.records);
    for (int i = 0; i < N; ++i) {
        pool.ring[i] = &pool.records[i];
    }
    pool.take = 0;
    pool.give = 0;
    pool.used = 0;
}

// A zeroed record, or null when all are in use.
template <class T, int N>
T* kyRingPoolTake(KY_RING_POOL<T, N>& pool) {
    if (pool.used == N) {
        return nullptr;
    }
    T* record = pool.ring[pool.take];
    pool.take = (pool.take + 1) % N;
    ++pool.used;
    std::memset(record, 0, sizeof *record);
    return record;
}

template <class T, int N>
void kyRingPoolGive(KY_RING_POOL<T, N>& pool, T* record) {
    pool.ring[pool.give] = record;
    pool.give = (pool.give + 1) % N;
    --pool.used;
}
