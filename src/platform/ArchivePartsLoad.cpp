// Reading the long object arrays of an archive in parts on several threads
// (CArchive::ReadInParts). The calling archive reads the array from its
// start; other threads read the parts from the last one down, each with an
// archive of its own over the same bytes, and the calling archive takes
// over each part it meets already read, as though it had just read it
// itself. A part it meets that no thread has begun it reads itself. A part
// that could not be read so is read again by the calling archive, and so is
// everything after it: the result is always the serial read's.

#include "platform/Archive.h"

#include "platform/KeptLists.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The buffer of a part's archive: its file lends its bytes in place, so this
// only sets how much each look at the file takes.
constexpr int kPartBufferSize = 4096;

// The threads that read parts, kept from one load to the next: each takes
// its objects from its own heap of the allocator, which then keeps the
// memory the next undo step frees. Threads made for each load would take
// whichever heap came free first (the compression of the redo level runs
// on threads made meanwhile), and touch their memory afresh page by page.
// One load uses them at a time; another reads on threads of its own.
class PartReaders {
public:
    static PartReaders& Get()
    {
        // Never destroyed: its threads wait on it until the process ends.
        static PartReaders& readers = *new PartReaders;
        return readers;
    }
    // Runs job on up to count threads of these; answers how many, or 0
    // when another load has them (then Finish must not be called).
    size_t Start(size_t count, std::function<void()> job)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_inUse)
            return 0;
        while (m_threads < count) {
            try {
                std::thread(&PartReaders::Serve, this).detach();
            } catch (...) {
                break;
            }
            ++m_threads;
        }
        count = std::min(count, m_threads);
        if (count == 0)
            return 0;
        m_inUse = true;
        m_job = std::move(job);
        m_toStart = count;
        m_running = 0;
        hold.unlock();
        m_wake.notify_all();
        return count;
    }
    // Waits until every run of the job has ended.
    void Finish() noexcept
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_done.wait(hold, [this] { return m_toStart == 0 && m_running == 0; });
        m_job = nullptr;
        m_inUse = false;
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this] { return m_toStart > 0; });
            --m_toStart;
            ++m_running;
            const std::function<void()>& job = m_job;
            hold.unlock();
            job();
            hold.lock();
            if (--m_running == 0 && m_toStart == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::function<void()> m_job;
    size_t m_threads = 0;
    size_t m_toStart = 0;
    size_t m_running = 0;
    bool m_inUse = false;
};

} // namespace

struct CArchive::LoadPart {
    std::atomic<int> state{0};
    std::atomic<DWORD> read{0};   // elements read so far, told now and then
    std::atomic<bool> unwanted{false};   // the calling archive reads it itself
    std::unique_ptr<CMemFile> file;
    std::unique_ptr<CArchive> archive;
    std::vector<CObject*> objects;   // the elements read, owned here until taken over
};

struct CArchive::PartsLoad {
    enum State : int { Pending, OnWorker, OnCaller, Done, Failed, Taken };
    using Part = LoadPart;

    // Given by ReadInParts.
    CArchivePartsList noted;
    const BYTE* data = nullptr;
    size_t size = 0;
    std::vector<const CRuntimeClass*> safe;   // sorted by address
    unsigned workers = 1;
    bool callerReadsUnbegun = true;
    size_t cursor = 0;   // the first noted array whose count was not passed yet

    // The array being read, if any.
    const CArchiveArrayParts* array = nullptr;
    const CRuntimeClass* required = nullptr;
    CDocument* document = nullptr;
    int depth = 0;
    std::vector<LoadEntry> declared;   // the calling archive's leading class entries, index 0 too
    std::unique_ptr<Part[]> parts;     // part k (from 1) starts at array->parts[k - 1]
    size_t partCount = 0;              // parts read apart: array->parts.size()
    size_t nextPart = 1;               // the next one the calling archive meets
    bool abandoned = false;            // the calling archive reads on by itself
    std::atomic<long> back{0};         // the next part a thread takes, counting down
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::thread> threads;   // when the kept readers are busy
    size_t pooled = 0;                  // kept readers at work

    // Where part k ends: the next one's start, or the array's end.
    ULONGLONG EndOf(size_t k) const { return k < partCount ? array->parts[k].begin : array->end; }
    DWORD EndElementOf(size_t k) const { return k < partCount ? array->parts[k].element : array->count; }
    DWORD EndIndexOf(size_t k) const { return k < partCount ? array->parts[k].firstIndex : array->endIndex; }

    // At most this many lists of each kind are kept from one load to the next.
    static constexpr size_t kKeptLists = 64;

    void Settle(Part& part, int state)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            part.state.store(state);
        }
        finished.notify_all();
    }
};

namespace {

// Whether the noted places of an array can be what a storing archive noted
// for an array of count elements read from here on: parts in order inside
// the bytes, each with at least one element, indices never going back.
bool Plausible(const CArchiveArrayParts& array, DWORD count, ULONGLONG here, DWORD nextIndex, size_t size)
{
    if (array.parts.empty() || array.count != count || array.end > size || array.endIndex > CArchive::kMaxIndex + 1)
        return false;
    ULONGLONG begin = here;
    DWORD element = 0;
    DWORD index = nextIndex;
    for (const CArchivePart& part : array.parts) {
        if (part.begin <= begin || part.element <= element || part.element >= count || part.firstIndex < index)
            return false;
        begin = part.begin;
        element = part.element;
        index = part.firstIndex;
    }
    return array.end > begin && array.endIndex >= index;
}

} // namespace

void CArchive::PartsLoadDeleter::operator()(PartsLoad* load) const noexcept
{
    delete load;
}

ULONGLONG CArchive::LoadPosition() const
{
    return m_pFile->GetPosition() - ULONGLONG(m_readEnd - m_readCur);
}

void CArchive::ReadInParts(const CArchivePartsList& parts, std::vector<const CRuntimeClass*> safeClasses,
                           unsigned workers, bool callerReadsUnbegun)
{
    if (!m_loading || m_partsLoad || parts.empty())
        return;
    // The other threads read the same bytes where they lie.
    const auto* file = dynamic_cast<const CMemFile*>(m_pFile);
    if (!file)
        return;
    auto load = std::make_unique<PartsLoad>();
    load->noted = parts;
    load->data = file->GetData();
    load->size = size_t(file->GetLength());
    std::sort(safeClasses.begin(), safeClasses.end(), std::less<const CRuntimeClass*>());
    load->safe = std::move(safeClasses);
    load->workers = std::max(workers, 1u);
    load->callerReadsUnbegun = callerReadsUnbegun;
    m_partsLoad.reset(load.release());
}

long CArchive::NotedArrayHere()
{
    PartsLoad* load = m_partsLoad.get();
    // An array inside one being read in parts is read as it comes.
    if (!load || load->array || !m_pFile)
        return -1;
    const ULONGLONG here = LoadPosition();
    while (load->cursor < load->noted.size() && load->noted[load->cursor].countAt < here)
        ++load->cursor;
    if (load->cursor < load->noted.size() && load->noted[load->cursor].countAt == here)
        return long(load->cursor++);
    return -1;
}

bool CArchive::StartParts(long array, DWORD count, const CRuntimeClass* required)
{
    PartsLoad* load = m_partsLoad.get();
    if (!load || load->array || array < 0 || size_t(array) >= load->noted.size())
        return false;
    const CArchiveArrayParts& noted = load->noted[size_t(array)];
    if (!Plausible(noted, count, LoadPosition(), DWORD(m_loaded.size()), load->size))
        return false;
    // The classes the other archives know from the start: those this one
    // declared (or read) before any object.
    size_t declared = 1;
    while (declared < m_loaded.size() && m_loaded[declared].state == LoadEntry::State::Class)
        ++declared;
    if (noted.parts.front().firstIndex < declared)
        return false;
    // Every entry of the array at once, where the taken parts go.
    if (m_loaded.capacity() < noted.endIndex)
        SpareVector::Grow(m_loaded, std::max<size_t>(noted.endIndex, SpareVector::Kept<LoadEntry>().capacity()));
    load->declared.assign(m_loaded.begin(), m_loaded.begin() + std::ptrdiff_t(declared));
    // Nothing throws from here on until the threads start.
    load->parts = std::make_unique<PartsLoad::Part[]>(noted.parts.size() + 1);
    load->array = &noted;
    load->required = required;
    load->document = m_pDocument;
    load->depth = m_depth;
    load->partCount = noted.parts.size();
    load->nextPart = 1;
    load->abandoned = false;
    load->stop.store(false);
    load->back.store(long(load->partCount));

    PartsLoad& shared = *load;
    const auto work = [this, &shared] {
        while (!shared.stop.load()) {
            const long k = shared.back.fetch_sub(1);
            if (k < 1)
                return;
            int expected = PartsLoad::Pending;
            // The calling archive has come this far: it reads the rest.
            if (!shared.parts[size_t(k)].state.compare_exchange_strong(expected, PartsLoad::OnWorker))
                return;
            ReadPart(size_t(k));
        }
    };
    const size_t threads = std::min<size_t>(load->workers - 1, load->partCount);
    if (threads > 0)
        load->pooled = PartReaders::Get().Start(threads, work);
    for (size_t i = 0; i < threads && load->pooled == 0; ++i) {
        try {
            load->threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;   // this archive reads what no thread takes
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    return true;
}

void CArchive::ReadPart(size_t k)
{
    PartsLoad& load = *m_partsLoad;
    PartsLoad::Part& part = load.parts[k];
    const CArchivePart& start = load.array->parts[k - 1];
    bool read = false;
    try {
        part.file = std::make_unique<CMemFile>(load.data, load.size);
        part.file->Seek(LONGLONG(start.begin), CFile::begin);
        part.archive = std::make_unique<CArchive>(part.file.get(), CArchive::load, kPartBufferSize);
        CArchive& ar = *part.archive;
        ar.m_pDocument = load.document;
        ar.m_depth = load.depth;
        ar.m_safeClasses = &load.safe;
        // The declared classes, then nothing up to the part's first index;
        // room for every entry the part is noted to take.
        ar.m_loaded = KeptLists::Take<CArchive::LoadEntry>(load.declared.size() + (load.EndIndexOf(k) - start.firstIndex));
        ar.m_loaded.assign(load.declared.begin(), load.declared.end());
        ar.m_gapBegin = DWORD(load.declared.size());
        ar.m_gapEnd = start.firstIndex;
        const DWORD end = load.EndElementOf(k);
        part.objects = KeptLists::Take<CObject*>(end - start.element);
        bool wanted = true;
        for (DWORD i = start.element; i < end && wanted; ++i) {
            part.objects.push_back(ar.ReadObject(load.required));
            // Now and then: how far this is, and whether it is still wanted
            // (what it read then goes here, on this thread).
            if ((i & 255) == 0) {
                part.read.store(i - start.element, std::memory_order_relaxed);
                wanted = !part.unwanted.load(std::memory_order_relaxed) && !load.stop.load(std::memory_order_relaxed);
            }
        }
        const ULONGLONG gap = ar.m_gapEnd - ar.m_gapBegin;
        read = wanted && ar.LoadPosition() == load.EndOf(k) && ar.m_loaded.size() + gap == load.EndIndexOf(k);
    } catch (...) {
        read = false;
    }
    if (!read)
        FreePart(part);
    load.Settle(part, read ? PartsLoad::Done : PartsLoad::Failed);
}

void CArchive::FreePart(LoadPart& part) noexcept
{
    // The elements free what they own; the archive then frees the objects
    // it made that nothing owns.
    for (CObject* object : part.objects)
        delete object;
    part.objects.clear();
    part.archive.reset();
    part.file.reset();
}

DWORD CArchive::NextPartElement() const
{
    const PartsLoad* load = m_partsLoad.get();
    if (!load || !load->array)
        return 0;
    if (load->abandoned || load->nextPart > load->partCount)
        return load->array->count;
    return load->array->parts[load->nextPart - 1].element;
}

size_t CArchive::TakePart(CObject* const*& objects)
{
    objects = nullptr;
    PartsLoad* load = m_partsLoad.get();
    if (!load || !load->array || load->abandoned || load->nextPart > load->partCount)
        return 0;
    const size_t k = load->nextPart;
    PartsLoad::Part& part = load->parts[k];
    const CArchivePart& start = load->array->parts[k - 1];
    const auto abandon = [load] {
        load->abandoned = true;
        load->stop.store(true);
    };
    // This archive must stand where the part starts, with the indices
    // before it handed out.
    if (LoadPosition() != start.begin || m_loaded.size() != start.firstIndex) {
        abandon();
        return 0;
    }
    // No thread has begun it: read here, as it comes.
    int expected = PartsLoad::Pending;
    if ((load->callerReadsUnbegun || (load->threads.empty() && load->pooled == 0))
        && part.state.compare_exchange_strong(expected, PartsLoad::OnCaller)) {
        ++load->nextPart;
        return 0;
    }
    int state = part.state.load();
    // A thread not yet halfway through the part would keep this one waiting
    // longer than reading it here takes (a thread that shares its core with
    // others reads slower): what that thread reads then goes.
    if (state == PartsLoad::OnWorker && load->callerReadsUnbegun
        && 2 * part.read.load(std::memory_order_relaxed) < load->EndElementOf(k) - start.element) {
        part.unwanted.store(true, std::memory_order_relaxed);
        ++load->nextPart;
        return 0;
    }
    if (state == PartsLoad::Pending || state == PartsLoad::OnWorker) {
        std::unique_lock<std::mutex> hold(load->lock);
        load->finished.wait(hold, [&] {
            state = part.state.load();
            return state != PartsLoad::Pending && state != PartsLoad::OnWorker;
        });
    }
    if (state != PartsLoad::Done) {
        abandon();
        return 0;
    }
    CArchive& ar = *part.archive;
    const size_t first = load->declared.size();
    const size_t added = ar.m_loaded.size() - first;
    if (m_loaded.capacity() < m_loaded.size() + added)
        SpareVector::Grow(m_loaded, std::max(m_loaded.size() + added, 2 * m_loaded.size()));
    // Nothing below throws: the part's objects are this archive's now.
    m_loaded.insert(m_loaded.end(), ar.m_loaded.begin() + std::ptrdiff_t(first), ar.m_loaded.end());
    ar.m_loadSucceeded = true;
    KeptLists::GiveBack(ar.m_loaded, PartsLoad::kKeptLists);
    part.archive.reset();
    part.file.reset();
    part.state.store(PartsLoad::Taken);
    // Reading goes on where the part ends.
    m_readCur = m_readEnd = nullptr;
    m_pFile->Seek(LONGLONG(load->EndOf(k)), CFile::begin);
    ++load->nextPart;
    ++m_partsTaken;
    objects = part.objects.data();
    return part.objects.size();
}

void CArchive::EndParts() noexcept
{
    PartsLoad* load = m_partsLoad.get();
    if (!load || !load->array)
        return;
    load->stop.store(true);
    for (std::thread& thread : load->threads)
        thread.join();
    if (load->pooled > 0)
        PartReaders::Get().Finish();
    load->threads.clear();
    load->pooled = 0;
    // Parts read but never taken over: their objects go.
    for (size_t k = 1; k <= load->partCount; ++k) {
        PartsLoad::Part& part = load->parts[k];
        if (part.state.load() == PartsLoad::Done)
            FreePart(part);
        KeptLists::GiveBack(part.objects, PartsLoad::kKeptLists);
    }
    load->parts.reset();
    load->partCount = 0;
    load->array = nullptr;
    load->declared.clear();
}
