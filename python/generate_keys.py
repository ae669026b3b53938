#!/usr/bin/env python3
"""Writes korven/_keys.py, the keys of the named model, from `korven schema`.

    korven schema | python3 python/generate_keys.py > python/korven/_keys.py

The package checks attribute names against this table, so that a misspelt
name fails where it is written rather than when the model is run. The test
of the package compares the table with the schema of the program it runs.
"""

import json
import sys


def _objects(schema):
    """(place, {key: (kind, description)}) of every object of the schema; a
    place is "" for a problem, "wall", "soil.layer[]" and so on, and kind is
    "object", "objects" (a list of objects) or "value"."""
    found = []

    def walk(node, place):
        keys = {}
        for key, sub in node.get("properties", {}).items():
            inner = sub.get("items", {})
            if sub.get("type") == "object" or "properties" in sub:
                kind = "object"
                walk(sub, place + key if not place else place + "." + key)
            elif sub.get("type") == "array" and "properties" in inner:
                kind = "objects"
                walk(inner, (place + "." if place else "") + key + "[]")
            else:
                kind = "value"
            keys[key] = (kind, sub.get("description", ""))
        found.append((place, keys))

    walk(schema["$defs"]["problem"], "")
    return sorted(found)


def keys_source(schema):
    """The text of _keys.py for the schema (a dict, as `korven schema` gives it)."""
    lines = [
        '"""The keys of the named model: written by python/generate_keys.py from',
        '`korven schema`; do not edit."""',
        "",
        "# Per place of an object in a problem (\"\" for the problem itself, \"wall\",",
        "# \"soil.layer[]\" for an item of a list of objects), each key's kind",
        "# (\"object\", \"objects\": a list of objects, \"value\") and description.",
        "KEYS = {",
    ]
    for place, keys in _objects(schema):
        lines.append("    %r: {" % place)
        for key in sorted(keys):
            lines.append("        %r: %r," % (key, keys[key]))
        lines.append("    },")
    lines.append("}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(keys_source(json.load(sys.stdin)))
