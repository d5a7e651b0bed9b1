// The part of the core library written in the language itself: everything that calls back
// into scripts (iteration protocols, predicates, toString of elements, comparers), which must
// run as ordinary code so that a fiber can yield inside it. The C++ natives are bound to
// these classes after this module has run.

class Bool {}
class Fiber {}
class Fn {}
class Null {}
class Num {}

class Sequence {
  // Both answer the predicate's last result: the one that decided, or the last element's
  // (true or false when there is none).
  all(predicate) {
    var verdict = true
    for (element in this) {
      verdict = predicate.call(element)
      if (!verdict) break
    }
    return verdict
  }

  any(predicate) {
    var verdict = false
    for (element in this) {
      verdict = predicate.call(element)
      if (verdict) break
    }
    return verdict
  }

  contains(value) {
    for (element in this) {
      if (value == element) return true
    }
    return false
  }

  count {
    var total = 0
    for (element in this) total = total + 1
    return total
  }

  count(predicate) {
    var total = 0
    for (element in this) {
      if (predicate.call(element)) total = total + 1
    }
    return total
  }

  each(action) {
    for (element in this) action.call(element)
  }

  isEmpty { iterate(null) ? false : true }

  map(transform) { MapSequence.new(this, transform) }

  where(predicate) { WhereSequence.new(this, predicate) }

  skip(count) { SkipSequence.new(this, Sequence.checkCount_(count)) }

  take(count) { TakeSequence.new(this, Sequence.checkCount_(count)) }

  static checkCount_(count) {
    if (!(count is Num) || !count.isInteger || count < 0) {
      Fiber.abort("Count must be a non-negative integer.")
    }
    return count
  }

  reduce(seed, combine) {
    var total = seed
    for (element in this) total = combine.call(total, element)
    return total
  }

  reduce(combine) {
    var cursor = iterate(null)
    if (!cursor) Fiber.abort("Can't reduce an empty sequence.")
    var total = iteratorValue(cursor)
    while (cursor = iterate(cursor)) total = combine.call(total, iteratorValue(cursor))
    return total
  }

  join() { join("") }

  join(separator) {
    if (!(separator is String)) Fiber.abort("Right operand must be a string.")
    var texts = []
    for (element in this) texts.add(element.toString)
    return texts.joinStrings_(separator)
  }

  toList {
    var copy = []
    for (element in this) copy.add(element)
    return copy
  }
}

class MapSequence is Sequence {
  construct new(source, transform) {
    _source = source
    _transform = transform
  }

  iterate(cursor) { _source.iterate(cursor) }
  iteratorValue(cursor) { _transform.call(_source.iteratorValue(cursor)) }
}

class WhereSequence is Sequence {
  construct new(source, predicate) {
    _source = source
    _predicate = predicate
  }

  iterate(cursor) {
    while (cursor = _source.iterate(cursor)) {
      if (_predicate.call(_source.iteratorValue(cursor))) return cursor
    }
    return cursor
  }

  iteratorValue(cursor) { _source.iteratorValue(cursor) }
}

class SkipSequence is Sequence {
  construct new(source, count) {
    _source = source
    _count = count
  }

  iterate(cursor) {
    if (cursor) return _source.iterate(cursor)
    cursor = _source.iterate(null)
    var left = _count
    while (cursor && left > 0) {
      cursor = _source.iterate(cursor)
      left = left - 1
    }
    return cursor
  }

  iteratorValue(cursor) { _source.iteratorValue(cursor) }
}

// Counts the steps of the iteration in progress; past the count the iteration ends (null).
class TakeSequence is Sequence {
  construct new(source, count) {
    _source = source
    _count = count
  }

  iterate(cursor) {
    _step = cursor ? _step + 1 : 1
    if (_step > _count) return null
    return _source.iterate(cursor)
  }

  iteratorValue(cursor) { _source.iteratorValue(cursor) }
}

class String is Sequence {
  bytes { StringByteSequence.new(this) }
  codePoints { StringCodePointSequence.new(this) }
}

// What String.bytes and String.codePoints answer. Their sequence methods ([_], iterate,
// iteratorValue, count) are natives that read the string in the view's one field.
class StringByteSequence is Sequence {
  construct new(string) { _string = string }
}

class StringCodePointSequence is Sequence {
  construct new(string) { _string = string }
}

class List is Sequence {
  addAll(other) {
    for (element in other) add(element)
    return other
  }

  sort() { sort {|a, b| a < b } }

  sort(comparer) {
    if (!(comparer is Fn)) Fiber.abort("Comparer must be a function.")
    sortRange_(0, count - 1, comparer)
    return this
  }

  // Quicksort with the last element of each range as the pivot.
  sortRange_(low, high, comparer) {
    if (low >= high) return
    var pivot = this[high]
    var store = low
    for (i in low...high) {
      if (comparer.call(this[i], pivot)) {
        sortSwap_(store, i)
        store = store + 1
      }
    }
    sortSwap_(store, high)
    sortRange_(low, store - 1, comparer)
    sortRange_(store + 1, high, comparer)
  }

  toString { "[%(join(", "))]" }

  +(other) {
    var joined = this[0..-1]
    for (element in other) joined.add(element)
    return joined
  }
}

class Map is Sequence {
  keys { MapKeySequence.new(this) }
  values { MapValueSequence.new(this) }

  toString {
    var texts = []
    for (key in keys) texts.add("%(key): %(this[key])")
    return "{%(texts.joinStrings_(", "))}"
  }
}

class MapKeySequence is Sequence {
  construct new(map) {
    _map = map
  }

  iterate(cursor) { _map.iterate(cursor) }
  iteratorValue(cursor) { _map.keyAt_(cursor) }
}

class MapValueSequence is Sequence {
  construct new(map) {
    _map = map
  }

  iterate(cursor) { _map.iterate(cursor) }
  iteratorValue(cursor) { _map.valueAt_(cursor) }
}

// A key and its value, as iterating over a map hands them out: Map.iteratorValue makes them
// itself, with the key in the first field and the value in the second.
class MapEntry {
  key { _key }
  value { _value }
  toString { [key, value].join(":") }

  construct new(entryKey, entryValue) {
    _key = entryKey
    _value = entryValue
  }
}

class Range is Sequence {}

class System {
  static print() {
    printBytes_("\n")
  }

  static print(object) {
    writeText_(object)
    printBytes_("\n")
    return object
  }

  static printAll(sequence) {
    for (object in sequence) writeText_(object)
    printBytes_("\n")
  }

  static write(object) {
    writeText_(object)
    return object
  }

  static writeAll(sequence) {
    for (object in sequence) writeText_(object)
  }

  static writeText_(object) {
    var text = object.toString
    printBytes_(text is String ? text : "[invalid toString]")
  }
}

// What `Class.attributes` answers when a class has runtime attributes: the class's own and
// its methods', each a map from group (null for none) to a map from key to the values.
class ClassAttributes {
  self { _self }
  methods { _methods }

  construct new(self, methods) {
    _self = self
    _methods = methods
  }

  toString { "attributes:%(_self) methods:%(_methods)" }
}
