"""A plain HTTP server for the tests, on loopback at a free port.

Usage: http_server.py DIRECTORY REQUEST_LOG

Serves the files of DIRECTORY, appends the request line and the headers of
every request to REQUEST_LOG, prints "PORT\\nready\\n" once it listens and
runs until its standard input ends.
"""

import functools
import http.server
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    request_log = ""

    def do_GET(self):
        with open(self.request_log, "a", encoding="utf-8") as log:
            log.write(self.requestline + "\n" + str(self.headers) + "\n")
        super().do_GET()

    def log_message(self, format, *args):  # noqa: A002 - the base's name
        pass


def main():
    directory, request_log = sys.argv[1], sys.argv[2]
    Handler.request_log = request_log
    handler = functools.partial(Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    print("ready", flush=True)

    def stop_when_stdin_ends():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=stop_when_stdin_ends, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
