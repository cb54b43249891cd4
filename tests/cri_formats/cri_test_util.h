// Shared doubles of the format tests: a counting allocator with failure
// injection and a capture of the kit's error messages.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/cri_formats/cri_utf.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_loader_factory.h"

struct TestAllocator {
    CriUtfAllocator iface{&TestAllocator::allocate, &TestAllocator::release, this};
    int failAfter = -1;  // allocations left before one fails; -1 never
    std::map<void*, std::string> live;

    static void* allocate(void* user, uint32_t size, const char* tag, uint32_t, int32_t) {
        auto* self = static_cast<TestAllocator*>(user);
        if (self->failAfter == 0)
            return nullptr;
        if (self->failAfter > 0)
            --self->failAfter;
        void* p = std::malloc(size ? size : 1);
        self->live[p] = tag ? tag : "";
        return p;
    }
    static void release(void* user, void* block) {
        auto* self = static_cast<TestAllocator*>(user);
        self->live.erase(block);
        std::free(block);
    }
    ~TestAllocator() {
        for (auto& [p, tag] : live)
            std::free(p);
    }
};

// Collects every message sent to the kit's error callback while alive.
class ErrorCapture {
public:
    ErrorCapture() {
        messages().clear();
        codes().clear();
        criErr_SetCallback(&ErrorCapture::callback);
    }
    ~ErrorCapture() { criErr_SetCallback(nullptr); }
    const std::vector<std::string>& all() const { return messages(); }
    bool has(const std::string& text) const {
        for (const auto& m : messages())
            if (m == text)
                return true;
        return false;
    }
    bool hasPrefix(const std::string& prefix) const {
        for (const auto& m : messages())
            if (m.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    std::string joined() const {
        std::string s;
        for (const auto& m : messages())
            s += m + "\n";
        return s;
    }
    void clear() {
        messages().clear();
        codes().clear();
    }
    // The error code sent with the first message equal to `text` (1 when none was).
    int32_t code(const std::string& text) const {
        for (size_t i = 0; i < messages().size(); ++i)
            if (messages()[i] == text)
                return static_cast<int32_t>(codes()[i]);
        return 1;
    }

private:
    static std::vector<std::string>& messages() {
        static std::vector<std::string> m;
        return m;
    }
    static std::vector<CriUint32>& codes() {
        static std::vector<CriUint32> c;
        return c;
    }
    static void callback(const CriChar8* message, CriUint32 code, CriUint32) {
        messages().push_back(message);
        codes().push_back(code);
    }
};
