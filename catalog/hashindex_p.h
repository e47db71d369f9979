#pragma once

#include <QtGlobal>

#include <vector>

// Internal to the catalogue library.
//
// A "first seen" table for the serial steps of ordering: keys are hashed
// beforehand (on several cores), so a lookup here only probes a compact
// array, and the key texts are compared only when two hashes are equal.
class HashIndex
{
public:
    explicit HashIndex(qsizetype expected)
    {
        size_t capacity = 16;
        while (capacity < size_t(expected) * 2)
            capacity *= 2;
        table.assign(capacity, Slot{0, -1});
        mask = capacity - 1;
    }

    // The value stored under an equal key, or -1 after storing `value` under
    // this one. `equal(storedValue)` tells whether a stored key equals it.
    template<typename Equal>
    qsizetype findOrInsert(size_t hash, qsizetype value, Equal equal)
    {
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = table[i];
            if (slot.value < 0) {
                slot = Slot{hash, value};
                if (++used * 2 > table.size())
                    grow();
                return -1;
            }
            if (slot.hash == hash && equal(slot.value))
                return slot.value;
        }
    }

private:
    struct Slot
    {
        size_t hash;
        qsizetype value;
    };

    void grow()
    {
        std::vector<Slot> old;
        old.swap(table);
        table.assign(old.size() * 2, Slot{0, -1});
        mask = table.size() - 1;
        for (const Slot &slot : old) {
            if (slot.value < 0)
                continue;
            size_t i = slot.hash & mask;
            while (table[i].value >= 0)
                i = (i + 1) & mask;
            table[i] = slot;
        }
    }

    std::vector<Slot> table;
    size_t mask = 0;
    size_t used = 0;
};
