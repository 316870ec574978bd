#!/usr/bin/env node
// A tiny static file server for the web build: `node web/serve.js DIR [--host ADDR] [--port N]`.
// Binds 127.0.0.1 unless another address is asked for; port 0 (the default for tests) picks a free one.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png', '.css': 'text/css',
};

function serve(root, host = '127.0.0.1', port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { rel = '/'; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + rel);
    // Never outside the served folder.
    if (file !== base && !file.startsWith(base + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found'); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': st.size, 'Cache-Control': 'no-cache' });
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const a = server.address();
      const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
      resolve({ server, url: `http://${shown}:${a.port}/` });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = null, host = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else root = args[i];
  }
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: serve.js DIR [--host ADDR] [--port N]');
    process.exit(2);
  }
  serve(root, host, port).then(({ server, url }) => {
    console.log(`serving ${root} at ${url} (Ctrl+C stops)`);
    if (host === '0.0.0.0' || host === '::') {
      const actual = server.address().port;
      const nets = require('os').networkInterfaces();
      for (const list of Object.values(nets))
        for (const n of list) if (n.family === 'IPv4' && !n.internal) console.log(`  on this network: http://${n.address}:${actual}/`);
    }
  }, (e) => { console.error(`cannot serve on ${host}:${port}: ${e.message}`); process.exit(1); });
}
