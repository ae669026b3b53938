"""The named model as Python objects: attributes over its dict.

A model is the dict that `korven convert --to json` writes; its keys are the
readable names of `korven reference`. Here its objects are seen through
attributes (p.wall.increments, p.soil.layer[0].friction_angle) and its lists
of objects through lists that write back into the model. Names are checked
against the keys the program knows (_keys.KEYS), so a misspelt name fails
where it is written.
"""

import copy
import difflib
from collections.abc import MutableSequence
from typing import Any, Iterator

from ._keys import KEYS

# The keys of a file of several problems, beside those of one problem.
_MULTI = {"problem": ("objects", "the problems of the input, in order")}


def _keys_at(place):
    if place is None:
        return None  # a place the table does not know: any key goes
    keys = dict(KEYS.get(place, {}))
    if place == "":
        keys.update(_MULTI)
    return keys


def _child_place(place, key, kind):
    if place is None or kind == "value":
        return None
    if key == "problem" and place == "":
        return ""  # a problem of a file of several is a problem too
    inner = place + "." + key if place else key
    return inner + "[]" if kind == "objects" else inner


def _unwrap(value):
    """The plain data of value: models and their lists give their dicts and lists."""
    if isinstance(value, Node):
        return object.__getattribute__(value, "_data")
    if isinstance(value, ObjectList):
        return value._items
    return value


def _wrap(value, place):
    if isinstance(value, dict):
        return Node(value, place)
    return value


class ObjectList(MutableSequence):
    """A list of objects of the model (tie backs, soil layers, ...): items
    read as objects with attributes; what is put in (a dict or an object of
    a model) is written into the model."""

    def __init__(self, items: list, place):
        self._items = items  # the model's own list
        self._place = place  # where its items are in a problem, None when unknown

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [_wrap(v, self._place) for v in self._items[index]]
        return _wrap(self._items[index], self._place)

    def __setitem__(self, index, value):
        if isinstance(index, slice):
            self._items[index] = [copy.deepcopy(_unwrap(v)) for v in value]
        else:
            self._items[index] = copy.deepcopy(_unwrap(value))

    def __delitem__(self, index):
        del self._items[index]

    def __len__(self) -> int:
        return len(self._items)

    def insert(self, index: int, value) -> None:
        self._items.insert(index, copy.deepcopy(_unwrap(value)))

    def __eq__(self, other):
        return self._items == _unwrap(other)

    def __repr__(self):
        return repr(self._items)


class Node:
    """An object of the named model. Its keys are its attributes: reading
    one the model leaves out gives None, a name the program does not know
    raises AttributeError naming the keys it may have meant; assigning
    writes into the model (None removes the key). Lists of objects read as
    lists whose items are objects; other lists are the model's own lists."""

    def __init__(self, data: dict, place=""):
        object.__setattr__(self, "_data", data)
        object.__setattr__(self, "_place", place)

    def _unknown(self, name):
        place = object.__getattribute__(self, "_place")
        known = _keys_at(place) or {}
        close = difflib.get_close_matches(name, list(known), n=4, cutoff=0.6)
        where = place.replace("[]", "[i]") if place else "the problem"
        text = "%s has no key %r" % (where, name)
        if close:
            text += "; did you mean %s?" % ", ".join(
                "%s (%s)" % (k, known[k][1]) if known[k][1] else k for k in close
            )
        return AttributeError(text)

    def _kind(self, name):
        data = object.__getattribute__(self, "_data")
        place = object.__getattribute__(self, "_place")
        known = _keys_at(place)
        if known is None:
            if name in data:
                value = data[name]
                return "objects" if isinstance(value, list) and value and all(
                    isinstance(v, dict) for v in value) else "value"
            raise self._unknown(name)
        if name not in known:
            raise self._unknown(name)
        return known[name][0]

    def __getattr__(self, name: str) -> Any:
        if name.startswith("__"):
            raise AttributeError(name)
        kind = self._kind(name)
        data = object.__getattribute__(self, "_data")
        place = _child_place(object.__getattribute__(self, "_place"), name, kind)
        value = data.get(name)
        if kind == "objects" and isinstance(value, list):
            return ObjectList(value, place)
        return _wrap(value, place)

    def __setattr__(self, name: str, value: Any) -> None:
        if isinstance(getattr(type(self), name, None), property):
            object.__setattr__(self, name, value)
            return
        self._kind(name)
        data = object.__getattribute__(self, "_data")
        if value is None:
            data.pop(name, None)
        else:
            data[name] = copy.deepcopy(_unwrap(value))

    def __delattr__(self, name: str) -> None:
        self._kind(name)
        object.__getattribute__(self, "_data").pop(name, None)

    def __dir__(self):
        place = object.__getattribute__(self, "_place")
        known = _keys_at(place)
        names = set(object.__getattribute__(self, "_data"))
        names.update(known or ())
        return sorted(names | set(dir(type(self))))

    def __iter__(self) -> Iterator[str]:
        return iter(object.__getattribute__(self, "_data"))

    def __eq__(self, other):
        return object.__getattribute__(self, "_data") == _unwrap(other)

    def __repr__(self):
        return "%s(%r)" % (type(self).__name__, object.__getattribute__(self, "_data"))


def to_dict(node) -> dict:
    """A copy of the plain data of an object of a model (or of a list of them)."""
    return copy.deepcopy(_unwrap(node))
