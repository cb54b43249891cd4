/*
 * Times matrix products, sine lookups and the building of a rotation matrix. The angles advance on
 * each pass so that no call repeats the last one's input, and results go through DoNotOptimize so
 * the work is not dropped.
 */
#include <benchmark/benchmark.h>

#include "library/zu/zu_math.h"
#include "library/zu/zu_matrix.h"

namespace {

void BM_MultiplyMatrix(benchmark::State& state) {
    ZUS_MATRIX a, b, out;
    zuMakeRotateXYZMatrix(&a, 0x1234, 0x2345, 0x3456);
    zuMakeRotateZXYMatrix(&b, 0x0100, -0x0200, 0x0300);
    b.m[3][0] = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zuMultiplyMatrix(&out, &a, &b));
        // Makes the compiler treat the output matrix as read, so its stores stay in the loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultiplyMatrix);

void BM_MultiplyMatrixInPlace(benchmark::State& state) {
    ZUS_MATRIX a, b;
    zuMakeRotateXYZMatrix(&a, 0x1234, 0x2345, 0x3456);
    zuMakeRotateXYZMatrix(&b, 1, 0, 0);
    for (auto _ : state) {
        // The output is also the left operand, so each product feeds the next one and the calls
        // cannot overlap freely.
        benchmark::DoNotOptimize(zuMultiplyMatrix(&a, &a, &b));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultiplyMatrixInPlace);

void BM_TableSin(benchmark::State& state) {
    ANGLE16 angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zuSin(angle));
        angle += 0x1357;
    }
}
BENCHMARK(BM_TableSin);

void BM_TableSinCos(benchmark::State& state) {
    ANGLE16 angle = 0;
    float s, c;
    for (auto _ : state) {
        zuSinCos(angle, &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        angle += 0x1357;
    }
}
BENCHMARK(BM_TableSinCos);

void BM_RotateXYZMatrix(benchmark::State& state) {
    ZUS_MATRIX m;
    ANGLE16 angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zuMakeRotateXYZMatrix(&m, angle, angle * 3, angle * 5));
        angle += 0x0101;
    }
}
BENCHMARK(BM_RotateXYZMatrix);

}  // namespace
