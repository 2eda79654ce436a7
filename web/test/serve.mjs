// A static file server for the tests, on 127.0.0.1 and a free port: prints
// the port on its first line, then serves the site until it is stopped.
// Like a real host it lets the browser keep each file for a while
// (Cache-Control: max-age) and answers a request that names its copy
// (If-None-Match, If-Modified-Since) with 304 when the file is unchanged.
//
//     node serve.mjs SITE [SECONDS]
//
// SECONDS is the max-age (600 when not given); "none" sends no
// Cache-Control, as python's http.server does.
import { createServer } from 'node:http';
import { appendFileSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const site = process.argv[2];
const maxAge = process.argv[3] ?? '600';
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Tests that look at what reached the server name a file for a log of it.
const log = process.env.MULBO_REQUEST_LOG;

const server = createServer(async (request, response) => {
  if (log) appendFileSync(log, `${JSON.stringify({ method: request.method, url: request.url, headers: request.headers })}\n`);
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
  if (!file.startsWith(site)) {
    response.writeHead(403).end();
    return;
  }
  try {
    const status = await stat(file);
    const modified = new Date(status.mtime.toUTCString());
    const tag = `"${status.size.toString(16)}-${Math.round(status.mtimeMs * 1000).toString(16)}"`;
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Last-Modified': modified.toUTCString(),
      ETag: tag,
    };
    if (maxAge !== 'none') headers['Cache-Control'] = `max-age=${maxAge}`;
    // The tag, where the request names one, since a time in whole seconds
    // cannot tell two versions of one second apart.
    const tags = request.headers['if-none-match'];
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    if (tags !== undefined ? tags.split(/\s*,\s*/).includes(tag)
                           : !Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, headers).end();
      return;
    }
    const body = await readFile(file);
    response.writeHead(200, headers);
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
