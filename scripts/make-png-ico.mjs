// Writes an ICO file whose images are stored as PNG, as Windows reads them
// from Vista on: node make-png-ico.mjs OUT.ico IN.png...
// Each image's size is read from its PNG header; 256 px is written as 0.
import { readFileSync, writeFileSync } from 'node:fs';

const [output, ...inputs] = process.argv.slice(2);
const images = inputs.map((path) => {
    const data = readFileSync(path);
    if (data.toString('latin1', 1, 4) !== 'PNG') {
        throw new Error(`${path} is not a PNG image`);
    }
    return { data, width: data.readUInt32BE(16), height: data.readUInt32BE(20) };
});
const header = Buffer.alloc(6 + 16 * images.length);
header.writeUInt16LE(0, 0);
header.writeUInt16LE(1, 2); // icon
header.writeUInt16LE(images.length, 4);
let offset = header.length;
images.forEach((image, index) => {
    const entry = 6 + 16 * index;
    header.writeUInt8(image.width >= 256 ? 0 : image.width, entry);
    header.writeUInt8(image.height >= 256 ? 0 : image.height, entry + 1);
    header.writeUInt8(0, entry + 2); // no palette
    header.writeUInt8(0, entry + 3);
    header.writeUInt16LE(1, entry + 4); // planes
    header.writeUInt16LE(32, entry + 6); // bits per pixel
    header.writeUInt32LE(image.data.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += image.data.length;
});
writeFileSync(output, Buffer.concat([header, ...images.map((image) => image.data)]));
