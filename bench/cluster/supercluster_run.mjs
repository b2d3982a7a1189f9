// The clustering benchmark's peer side: loads the points file (little-endian pairs of 64-bit
// floats, latitude then longitude) as GeoJSON points into supercluster with the radius of a
// 60-point grid on 256-point tiles, queries each viewport box at its zoom and writes
// {"build": s, "queries": [s...], "clusters": [n...]} to the answer file.
import { readFileSync, writeFileSync } from 'node:fs';
import Supercluster from 'supercluster';

const [pointsFile, viewportsFile, answerFile] = process.argv.slice(2);
const bytes = readFileSync(pointsFile);
const values = new Float64Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 8);
const features = [];
for (let i = 0; i + 1 < values.length; i += 2)
  features.push({ type: 'Feature', properties: {}, geometry: { type: 'Point', coordinates: [values[i + 1], values[i]] } });
const viewports = JSON.parse(readFileSync(viewportsFile, 'utf8'));

const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;
const index = new Supercluster({ minZoom: 3, maxZoom: 18, radius: 60, extent: 256 });
let start = process.hrtime.bigint();
index.load(features);
const answer = { build: seconds(start), queries: [], clusters: [] };
for (const v of viewports) {
  start = process.hrtime.bigint();
  const clusters = index.getClusters(v.bbox, v.zoom);
  answer.queries.push(seconds(start));
  answer.clusters.push(clusters.length);
}
writeFileSync(answerFile, JSON.stringify(answer));
