#pragma once
// `BTree`: an ordered map with unique keys, as a B-tree of minimum degree 16.
//
// Wide nodes (up to 31 keys) keep lookups logarithmic with little pointer chasing; full nodes
// are split on the way down, so an insertion never walks back up. Nodes come one by one from
// the system allocator and belong to the tree.

#include <cstdint>
#include <functional>

#include "mivra/core/nogc.h"

namespace mivra {

template <typename K, typename V, typename Less = std::less<K>>
struct BTree {
    static constexpr int kMinimumDegree = 16;
    static constexpr int kMaxKeys = 2 * kMinimumDegree - 1;

    struct KeyValue {
        K key;
        V value;
    };

    struct Node {
        bool isLeaf = true;
        int32_t numKeys = 0;
        KeyValue keyValues[kMaxKeys];
        Node* parent = nullptr;
        Node* children[kMaxKeys + 1] = {};

        // Frees this node and its whole subtree.
        void reclaimMemory() {
            if (!isLeaf)
                for (int i = 0; i <= numKeys; ++i) children[i]->reclaimMemory();
            destroyFree(this);
        }
    };

    BTree() = default;
    BTree(const BTree&) = delete;
    BTree& operator=(const BTree&) = delete;
    ~BTree() {
        if (root != nullptr) root->reclaimMemory();
    }

    // True when inserted; false, changing nothing, when the key is present.
    bool insert(K key, V value) {
        if (root == nullptr) root = mallocNew<Node>();
        for (Node* x = root;;) {
            int i = firstNotLess(x, key);
            if (i < x->numKeys && !less(key, x->keyValues[i].key)) return false;
            if (x->isLeaf) break;
            x = x->children[i];
        }
        if (root->numKeys == kMaxKeys) {
            Node* newRoot = mallocNew<Node>();
            newRoot->isLeaf = false;
            newRoot->children[0] = root;
            root->parent = newRoot;
            root = newRoot;
            splitChild(newRoot, 0);
        }
        Node* x = root;
        while (!x->isLeaf) {
            int i = firstNotLess(x, key);
            if (x->children[i]->numKeys == kMaxKeys) {
                splitChild(x, i);
                if (less(x->keyValues[i].key, key)) ++i;
            }
            x = x->children[i];
        }
        int i = x->numKeys;
        for (; i > 0 && less(key, x->keyValues[i - 1].key); --i) x->keyValues[i] = x->keyValues[i - 1];
        x->keyValues[i] = KeyValue{key, value};
        x->numKeys += 1;
        count += 1;
        return true;
    }

    // The pair holding `key` in the subtree of `from` (the root for the whole tree), or null.
    KeyValue* findKeyValue(Node* from, const K& key) const {
        Node* x = from;
        while (x != nullptr) {
            int i = firstNotLess(x, key);
            if (i < x->numKeys && !less(key, x->keyValues[i].key)) return &x->keyValues[i];
            if (x->isLeaf) return nullptr;
            x = x->children[i];
        }
        return nullptr;
    }

    KeyValue* findKeyValue(const K& key) const { return findKeyValue(root, key); }

    Node* root = nullptr; // null while the tree is empty
    uint64_t count = 0;   // number of keys

private:
    static bool less(const K& a, const K& b) { return Less{}(a, b); }

    static int firstNotLess(const Node* x, const K& key) {
        int i = 0;
        while (i < x->numKeys && less(x->keyValues[i].key, key)) ++i;
        return i;
    }

    // Splits the full child i of x: its upper 15 keys (and 16 children) move to a new node that
    // becomes child i + 1, and its middle key moves up into x at position i.
    static void splitChild(Node* x, int i) {
        Node* y = x->children[i];
        Node* z = mallocNew<Node>();
        z->isLeaf = y->isLeaf;
        z->parent = x;
        z->numKeys = kMinimumDegree - 1;
        for (int j = 0; j < kMinimumDegree - 1; ++j) z->keyValues[j] = y->keyValues[j + kMinimumDegree];
        if (!y->isLeaf) {
            for (int j = 0; j < kMinimumDegree; ++j) {
                z->children[j] = y->children[j + kMinimumDegree];
                z->children[j]->parent = z;
            }
        }
        y->numKeys = kMinimumDegree - 1;
        for (int j = x->numKeys; j > i; --j) x->children[j + 1] = x->children[j];
        x->children[i + 1] = z;
        for (int j = x->numKeys - 1; j >= i; --j) x->keyValues[j + 1] = x->keyValues[j];
        x->keyValues[i] = y->keyValues[kMinimumDegree - 1];
        x->numKeys += 1;
    }
};

} // namespace mivra
