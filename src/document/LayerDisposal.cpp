#include "document/LayerDisposal.h"

#include "document/Layer.h"

#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace LayerDisposal {

namespace {

void FreeNow(const std::vector<CLayer*>& layers)
{
    for (CLayer* layer : layers)
        delete layer;
}

// The thread freeing the last layers handed over, joined before the next
// one starts and when the program ends.
struct Freeing {
    std::mutex mutex;
    std::thread thread;
    ~Freeing() { Join(); }
    void Join()
    {
        std::lock_guard lock(mutex);
        if (thread.joinable())
            thread.join();
    }
};

Freeing& TheFreeing()
{
    static Freeing freeing;
    return freeing;
}

void FreeAside(std::vector<CLayer*> layers)
{
    Freeing& freeing = TheFreeing();
    std::lock_guard lock(freeing.mutex);
    if (freeing.thread.joinable())
        freeing.thread.join();
    try {
        // The thread takes a copy of the list: should it fail to start, the
        // layers are still listed here.
        freeing.thread = std::thread([aside = layers] { FreeNow(aside); });
    } catch (const std::system_error&) {
        FreeNow(layers);
    } catch (const std::bad_alloc&) {
        FreeNow(layers);
    }
}

// How many deferrals live, and the layers handed over meanwhile.
int g_deferrals = 0;
std::vector<CLayer*> g_waiting;

}  // namespace

Deferral::Deferral()
{
    ++g_deferrals;
}

Deferral::~Deferral()
{
    if (--g_deferrals == 0 && !g_waiting.empty()) {
        std::vector<CLayer*> layers;
        layers.swap(g_waiting);
        FreeAside(std::move(layers));
    }
}

void Free(std::vector<CLayer*> layers)
{
    std::size_t objects = 0;
    for (const CLayer* layer : layers)
        objects += layer ? std::size_t(layer->m_shapes.GetSize()) : 0;
    if (objects < kAsideMinimum) {
        FreeNow(layers);
        return;
    }
    // As the indices' ends would, here.
    for (CLayer* layer : layers) {
        if (layer)
            layer->m_shapes.GiveBackIndexTables();
    }
    if (g_deferrals > 0) {
        try {
            g_waiting.insert(g_waiting.end(), layers.begin(), layers.end());
        } catch (const std::bad_alloc&) {
            FreeNow(layers);
        }
        return;
    }
    FreeAside(std::move(layers));
}

void Wait()
{
    TheFreeing().Join();
}

}  // namespace LayerDisposal
