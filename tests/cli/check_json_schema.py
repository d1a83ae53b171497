#!/usr/bin/python3
"""Checks a qt40 JSON document against one definition of the schema.

check_json_schema.py SCHEMA DEFINITION DOCUMENT
Exit 0 when the document is valid, 1 with the reasons on standard error
when it is not, 2 when a file cannot be read.
"""
import json
import sys

import jsonschema


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    schema_path, definition, document_path = sys.argv[1:]
    try:
        with open(schema_path, encoding="utf-8") as f:
            schema = json.load(f)
        with open(document_path, encoding="ascii") as f:
            document = json.load(f)
    except (OSError, ValueError) as e:
        print(f"{e}", file=sys.stderr)
        return 2
    jsonschema.Draft7Validator.check_schema(schema)
    # The kind named, field by field; then the whole schema, which says only
    # that the document is not exactly one of its kinds.
    named = {"$ref": f"#/definitions/{definition}", "definitions": schema["definitions"]}
    errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}"
              for e in jsonschema.Draft7Validator(named).iter_errors(document)]
    if not jsonschema.Draft7Validator(schema).is_valid(document):
        errors.append("not exactly one kind of qt40 document")
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
