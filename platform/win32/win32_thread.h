// Threads, events, critical sections, the performance counter and Sleep.
#pragma once
