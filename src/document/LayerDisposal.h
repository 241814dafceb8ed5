#pragma once
// Freeing the layers a document let go of (the drawing an undo step
// replaced) on another thread: a million objects take tens of milliseconds
// to free, which the step that replaced them need not wait for. Nothing may
// point into layers handed over here; their objects point only at each other.

#include <cstddef>
#include <vector>

class CLayer;

namespace LayerDisposal {

// Layers holding fewer objects than this are freed at once, where handed
// over: another thread pays only for many.
constexpr std::size_t kAsideMinimum = 65536;

// Frees the layers: at once when they hold few objects, otherwise on another
// thread once those handed over before are freed. Their spatial indices'
// tables serve the next index built on the calling thread, as they would had
// the layers been freed here.
void Free(std::vector<CLayer*> layers);

// Returns once everything handed over is freed.
void Wait();

// While one lives (on the thread that hands layers over), large layers
// handed over wait, and are freed aside once the last one ends: a step that
// replaces the drawing and then builds what the new one needs does its own
// work first.
class Deferral {
public:
    Deferral();
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
};

}  // namespace LayerDisposal
