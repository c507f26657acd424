"""Checks a quillon-batch --json report against the schema and writes the run's
text output again from it: standard output as the steps print it, standard
error as its warning and failure lines. The test compares both with what
the same run printed without --json, so every figure in the report must be
the one the text shows.

usage: report_as_text.py SCHEMA REPORT
exit status 0 (the texts on stdout and stderr), 1 when the report does not
fit the schema (the reasons on stderr).
"""

import json
import sys

import jsonschema


def compare_lines(step):
    lines = []
    name = step["file"]
    for r in step["ranges"]:
        span = r["first"] + "-" + r["last"]
        if r["kind"] == "differ":
            lines.append(f"{span} differ: image {r['image']}, {r['file']}")
        elif r["kind"] == "only in the image":
            lines.append(f"{span} only in the image: {r['image']}")
        else:
            # The text names the file once: its lines alone after it.
            source = r["file"]
            rest = source[len(name) + 1:] if source.startswith(name + ":") else ""
            lines.append(f"{span} only in {name}" + (f": {rest}" if rest else ""))
    if step["not_listed"]:
        lines.append(f"{name}: {step['not_listed']} more ranges not listed")
    s = step["summary"]
    if s["identical"]:
        lines.append(f"{name}: identical")
    else:
        def count(n, what):
            return f"{n} {what}" + ("" if n == 1 else "s")
        lines.append(
            f"{name}: {count(s['differ_bytes'], 'byte')} "
            f"{'differs' if s['differ_bytes'] == 1 else 'differ'} in "
            f"{count(s['differ_ranges'], 'range')}, "
            f"{count(s['only_image_bytes'], 'byte')} only in the image, "
            f"{count(s['only_file_bytes'], 'byte')} only in {name}")
    return lines


def step_lines(step):
    kind = step["step"]
    if "error" in step and kind not in ("--export",):
        return []
    span = (step["range"]["first"] + "-" + step["range"]["last"]) if "range" in step else ""
    if kind == "--sum":
        v = step["values"]
        return [f"{span} 8-8SUM {v['8-8SUM']} 8-16SUM {v['8-16SUM']} 16-16SUM {v['16-16SUM']}"]
    if kind == "--checksum":
        return [f"{span} {step['algorithm']} {step['value']}"]
    if kind == "--dump":
        return step["lines"]
    if kind == "--map":
        return [r["first"] + "-" + r["last"] for r in step["ranges"]]
    if kind == "--compare":
        return compare_lines(step)
    if kind == "--export":
        lines = []
        for f in step.get("files", []):
            lines.append(f"{f['file']} {f['first']}-{f['last']}")
            if f.get("verified"):
                lines.append(f"{f['file']}: verified {f['bytes']} bytes")
        return lines
    return []


def main():
    schema = json.load(open(sys.argv[1]))
    with open(sys.argv[2], encoding="utf-8") as f:
        text = f.read()
    if text.count("\n") != 1 or not text.endswith("\n"):
        print("the report is not one line", file=sys.stderr)
        return 1
    report = json.loads(text)
    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(report))
    if errors:
        for e in errors:
            print(f"{list(e.absolute_path)}: {e.message}", file=sys.stderr)
        return 1
    out = []
    err = []
    for step in report["steps"]:
        out += step_lines(step)
        err += ["quillon-batch: warning: " + w for w in step["warnings"]]
        if "error" in step:
            err.append("quillon-batch: " + step["error"]["text"])
    err += ["quillon-batch: warning: " + w for w in report.get("warnings", [])]
    if "error" in report:
        err.append("quillon-batch: " + report["error"]["text"])
    sys.stdout.write("".join(line + "\n" for line in out) + report.get("command", ""))
    sys.stderr.write("".join(line + "\n" for line in err))
    return 0


sys.exit(main())
