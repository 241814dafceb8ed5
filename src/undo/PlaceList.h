#pragma once
// CPlaceList: places in a layer's list of objects, as an undo level keeps
// them (the objects a move moved, the selection of a state). Most lists are
// runs of neighbouring places (everything selected is one run, front
// first), and a million places then cost a few bytes instead of megabytes
// per level; a list without such runs is kept as it is. The places are
// shared by the copies, which never change them.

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
    CPlaceList() = default;
    explicit CPlaceList(std::vector<int>&& places) : m_size(places.size())
    {
        std::vector<Run> runs;
        // Kept as runs only where they take at most half the memory: a run
        // costs two places.
        const std::size_t most = places.size() / 4;
        for (std::size_t i = 0; i < places.size() && runs.size() <= most;) {
            std::size_t end = i + 1;
            int step = 0;
            if (end < places.size() && (places[end] == places[i] + 1 || places[end] == places[i] - 1)) {
                step = places[end] - places[i];
                while (end < places.size() && places[end] == places[end - 1] + step)
                    ++end;
            }
            const int length = int(end - i);
            runs.push_back(Run{places[i], step < 0 ? -length : length});
            i = end;
        }
        auto data = std::make_shared<Data>();
        if (runs.size() <= most && !places.empty()) {
            runs.shrink_to_fit();
            data->runs = std::move(runs);
        } else {
            data->plain = std::move(places);
        }
        m_data = std::move(data);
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
