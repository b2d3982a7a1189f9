#!/usr/bin/env python3
"""Writes a legacy store the way older versions of the app did, with Python's own plistlib.

  make_legacy_store.py xml|binary OUT KEY=VALUE...   a property list of texts by text key
  make_legacy_store.py archive OUT KEY=VALUE...      a keyed archive of such a dictionary
                                                     (binary; encrypt it with openssl)
  make_legacy_store.py archive-text OUT TEXT         a keyed archive whose root is a text
An entry written KEY=#N stores the integer N instead of a text.
"""
import plistlib
import sys


def entries(pairs):
    out = {}
    for pair in pairs:
        key, _, value = pair.partition("=")
        out[key] = int(value[1:]) if value.startswith("#") else value
    return out


def keyed_archive(dictionary):
    # $objects: 0 "$null", 1 the dictionary, then its keys, its values and its class.
    keys = list(dictionary.keys())
    values = [dictionary[k] for k in keys]
    first_key = 2
    first_value = first_key + len(keys)
    class_index = first_value + len(values)
    root = {
        "NS.keys": [plistlib.UID(first_key + i) for i in range(len(keys))],
        "NS.objects": [plistlib.UID(first_value + i) for i in range(len(values))],
        "$class": plistlib.UID(class_index),
    }
    objects = ["$null", root] + keys + values + [
        {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}
    ]
    return {
        "$version": 100000,
        "$archiver": "NSKeyedArchiver",
        "$top": {"root": plistlib.UID(1)},
        "$objects": objects,
    }


def main():
    kind, out, pairs = sys.argv[1], sys.argv[2], sys.argv[3:]
    data = entries(pairs) if kind != "archive-text" else {}
    if kind == "xml":
        blob = plistlib.dumps(data, fmt=plistlib.FMT_XML)
    elif kind == "binary":
        blob = plistlib.dumps(data, fmt=plistlib.FMT_BINARY)
    elif kind == "archive":
        blob = plistlib.dumps(keyed_archive(data), fmt=plistlib.FMT_BINARY)
    elif kind == "archive-text":
        archive = {"$version": 100000, "$archiver": "NSKeyedArchiver",
                   "$top": {"root": plistlib.UID(1)}, "$objects": ["$null", pairs[0]]}
        blob = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)
    else:
        sys.exit("unknown kind " + kind)
    with open(out, "wb") as f:
        f.write(blob)


if __name__ == "__main__":
    main()
