#pragma once
// CPlaceList: places in a layer's list of objects, as an undo level keeps
// them (the objects a move moved, the selection of a state). Most lists are
// runs of neighbouring places (everything selected is one run, front
// first), and a million places then cost a few bytes instead of megabytes
// per level; a list without such runs is kept as it is. The places are
// shared by the copies, which never change them.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class CPlaceList {
    // length places from first, going down when length is negative.
    struct Run {
        int first;
        int length;
    };

public:
    // Makes a list place by place, joining runs as they come, so that a
    // million places in a few runs never take a million places' memory.
    // Past as many runs as would cost more than the places themselves it
    // keeps the places as they come.
    class Builder {
    public:
        // expected: how many places will come (the runs kept are at most a
        // quarter of it).
        explicit Builder(std::size_t expected) : m_expected(expected), m_most(expected / 4) {}
        void Add(int place)
        {
            ++m_size;
            if (!m_keepsRuns) {
                m_plain.push_back(place);
                return;
            }
            if (!m_runs.empty()) {
                Run& run = m_runs.back();
                const int length = std::abs(run.length);
                const int last = run.first + (run.length < 0 ? 1 - length : length - 1);
                if (length == 1 && (place == last + 1 || place == last - 1)) {
                    run.length = place > last ? 2 : -2;
                    return;
                }
                if (length > 1 && place == last + (run.length < 0 ? -1 : 1)) {
                    run.length += run.length < 0 ? -1 : 1;
                    return;
                }
            }
            if (m_runs.size() >= m_most) {
                KeepPlain();
                m_plain.push_back(place);
                return;
            }
            m_runs.push_back(Run{place, 1});
        }
        // Whether the places so far are kept as runs.
        bool KeepsRuns() const { return m_keepsRuns; }
        // Starts again, empty.
        void Clear()
        {
            m_runs.clear();
            m_plain.clear();
            m_size = 0;
            m_keepsRuns = true;
        }
        CPlaceList Finish() &&
        {
            CPlaceList list;
            list.m_size = m_size;
            auto data = std::make_shared<Data>();
            if (m_keepsRuns && !m_runs.empty() && m_runs.size() <= m_size / 4) {
                m_runs.shrink_to_fit();
                data->runs = std::move(m_runs);
            } else {
                KeepPlain();
                data->plain = std::move(m_plain);
            }
            list.m_data = std::move(data);
            return list;
        }

    private:
        void KeepPlain()
        {
            if (!m_keepsRuns)
                return;
            m_keepsRuns = false;
            m_plain.reserve(std::max(m_expected, m_size));
            for (const Run& run : m_runs)
                for (int k = 0; k < std::abs(run.length); ++k)
                    m_plain.push_back(run.first + (run.length < 0 ? -k : k));
            m_runs.clear();
        }

        std::size_t m_expected;
        std::size_t m_most;
        std::size_t m_size = 0;
        bool m_keepsRuns = true;
        std::vector<Run> m_runs;
        std::vector<int> m_plain;
    };

    CPlaceList() = default;
    explicit CPlaceList(std::vector<int>&& places)
    {
        Builder builder(places.size());
        for (std::size_t i = 0; i < places.size() && builder.KeepsRuns(); ++i)
            builder.Add(places[i]);
        if (builder.KeepsRuns()) {
            *this = std::move(builder).Finish();
            return;
        }
        auto data = std::make_shared<Data>();
        m_size = places.size();
        data->plain = std::move(places);
        m_data = std::move(data);
    }

    // Every place of a list of count objects, from the last to the first
    // (a selection of everything, front first): one run.
    static CPlaceList WholeFrontFirst(int count)
    {
        CPlaceList list;
        if (count <= 0)
            return list;
        auto data = std::make_shared<Data>();
        data->runs.push_back(Run{count - 1, -count});
        list.m_data = std::move(data);
        list.m_size = std::size_t(count);
        return list;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;
        int operator*() const
        {
            if (m_plain)
                return *m_plain;
            return m_run->first + (m_run->length < 0 ? -m_offset : m_offset);
        }
        const_iterator& operator++()
        {
            if (m_plain) {
                ++m_plain;
            } else if (++m_offset == std::abs(m_run->length)) {
                ++m_run;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_plain == b.m_plain && a.m_run == b.m_run && a.m_offset == b.m_offset;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }

    private:
        friend class CPlaceList;
        const int* m_plain = nullptr;
        const Run* m_run = nullptr;
        int m_offset = 0;
    };
    const_iterator begin() const { return At(false); }
    const_iterator end() const { return At(true); }

    // The memory the places take (shared by the copies).
    std::size_t HeldBytes() const
    {
        return m_data ? m_data->runs.capacity() * sizeof(Run) + m_data->plain.capacity() * sizeof(int) : 0;
    }
    // Whether the places are kept as runs (for tests).
    bool InRuns() const { return m_data && !m_data->runs.empty(); }

private:
    struct Data {
        std::vector<Run> runs;
        std::vector<int> plain;
    };
    const_iterator At(bool end) const
    {
        const_iterator it;
        if (!m_data)
            return it;
        if (!m_data->runs.empty())
            it.m_run = m_data->runs.data() + (end ? m_data->runs.size() : 0);
        else
            it.m_plain = m_data->plain.data() + (end ? m_data->plain.size() : 0);
        return it;
    }

    std::shared_ptr<const Data> m_data;
    std::size_t m_size = 0;
};
