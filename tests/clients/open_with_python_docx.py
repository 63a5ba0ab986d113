"""Opens every .docx named in a list file (one UTF-8 path per line) with python-docx and
reads the text of its paragraphs, headers and footers (not of its table cells, which
python-docx takes seconds to walk in large tables). Prints one line per document that fails
and exits with 1 when any did."""
import sys

import docx


def read_everything(path):
    document = docx.Document(path)
    count = sum(len(p.text) for p in document.paragraphs) + len(document.tables)
    for section in document.sections:
        for part in (section.header, section.footer):
            count += sum(len(p.text) for p in part.paragraphs)
    return count


def main(list_file):
    with open(list_file, encoding="utf-8") as f:
        paths = [line.rstrip("\n") for line in f if line.strip()]
    failed = 0
    for path in paths:
        try:
            read_everything(path)
        except Exception as error:  # every failure is reported, whatever its kind
            failed += 1
            print(f"FAIL {path}: {type(error).__name__}: {error}")
    print(f"opened {len(paths) - failed} of {len(paths)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
