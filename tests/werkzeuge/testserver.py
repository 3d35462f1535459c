"""HTTPS test server for the tool downloads, with a CONNECT proxy beside it.

Paths:
  /datei/NAME          the file NAME from the root folder, with its length
  /ohne_laenge/NAME    the same, chunked (no content-length)
  /gzip/NAME           gzip-encoded, content-encoding gzip
  /kurz/NAME           announces the whole length, sends half, closes
  /umleitung/N/REST    N redirects in a row, the last one to /REST
  /zu_http/REST        a redirect to plain http
  anything else        404
Every request and every CONNECT is appended to the log file.
"""
import argparse
import gzip
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = None
log_lock = threading.Lock()


def log(zeile):
    with log_lock:
        with open(args.protokoll, "a") as f:
            f.write(zeile + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        self.request.do_handshake()
        super().setup()

    def log_message(self, *a):
        pass

    def datei(self, name):
        pfad = os.path.join(args.wurzel, os.path.basename(name))
        return pfad if os.path.isfile(pfad) else None

    def nicht_da(self):
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def umleiten(self, ziel):
        self.send_response(302)
        self.send_header("Location", ziel)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def senden(self, pfad, laenge):
        with open(pfad, "rb") as f:
            rest = laenge
            while rest > 0:
                stueck = f.read(min(rest, 1 << 20))
                if not stueck:
                    break
                self.wfile.write(stueck)
                rest -= len(stueck)

    def do_GET(self):
        log("GET " + self.path)
        teile = self.path.split("/", 2)
        art = teile[1] if len(teile) > 1 else ""
        rest = teile[2] if len(teile) > 2 else ""
        if art == "umleitung":
            n, _, weiter = rest.partition("/")
            n = int(n)
            self.umleiten(f"/umleitung/{n - 1}/{weiter}" if n > 1 else "/" + weiter)
            return
        if art == "zu_http":
            self.umleiten(f"http://127.0.0.1:{self.server.server_port}/{rest}")
            return
        pfad = self.datei(rest)
        if pfad is None or art not in ("datei", "ohne_laenge", "gzip", "kurz"):
            self.nicht_da()
            return
        groesse = os.path.getsize(pfad)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if art == "datei":
            self.send_header("Content-Length", str(groesse))
            self.end_headers()
            self.senden(pfad, groesse)
        elif art == "kurz":
            self.send_header("Content-Length", str(groesse))
            self.send_header("Connection", "close")
            self.end_headers()
            self.senden(pfad, groesse // 2)
            self.wfile.flush()
            self.close_connection = True
            self.request.shutdown(socket.SHUT_RDWR)
        elif art == "gzip":
            with open(pfad, "rb") as f:
                gepackt = gzip.compress(f.read())
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(gepackt)))
            self.end_headers()
            self.wfile.write(gepackt)
        else:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            with open(pfad, "rb") as f:
                while True:
                    stueck = f.read(300000)
                    if not stueck:
                        break
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(stueck), stueck))
            self.wfile.write(b"0\r\n\r\n")


def weiterleiten(von, nach):
    try:
        while True:
            daten = von.recv(1 << 16)
            if not daten:
                break
            nach.sendall(daten)
    except OSError:
        pass
    finally:
        try:
            nach.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def proxy_verbindung(kunde):
    with kunde:
        kopf = b""
        while b"\r\n\r\n" not in kopf:
            stueck = kunde.recv(4096)
            if not stueck:
                return
            kopf += stueck
        zeile = kopf.split(b"\r\n", 1)[0].decode()
        methode, ziel, _ = zeile.split(" ", 2)
        log(f"{methode} {ziel}")
        if methode != "CONNECT":
            kunde.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        host, _, port = ziel.rpartition(":")
        with socket.create_connection((host, int(port))) as server:
            kunde.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            t = threading.Thread(target=weiterleiten, args=(server, kunde), daemon=True)
            t.start()
            weiterleiten(kunde, server)
            t.join()


def proxy_laufen(lauscher):
    while True:
        kunde, _ = lauscher.accept()
        threading.Thread(target=proxy_verbindung, args=(kunde,), daemon=True).start()


def eltern_wachen():
    # Ends the server when the test process that started it is gone.
    while os.path.exists(f"/proc/{args.eltern}"):
        time.sleep(0.5)
    os._exit(0)


def main():
    global args
    p = argparse.ArgumentParser()
    for name in ("wurzel", "zertifikat", "schluessel", "portdatei", "protokoll"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--eltern", type=int, required=True)
    args = p.parse_args()

    kontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    kontext.load_cert_chain(args.zertifikat, args.schluessel)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = kontext.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)

    lauscher = socket.socket()
    lauscher.bind(("127.0.0.1", 0))
    lauscher.listen(16)
    threading.Thread(target=proxy_laufen, args=(lauscher,), daemon=True).start()
    threading.Thread(target=eltern_wachen, daemon=True).start()

    with open(args.portdatei + ".tmp", "w") as f:
        f.write(f"{server.server_port} {lauscher.getsockname()[1]} {os.getpid()}\n")
    os.rename(args.portdatei + ".tmp", args.portdatei)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
