// Renders the ZPL job in the file argv[2] to one PNG per label, written as
// argv[3]-<n>.png; prints the number of labels. Exits 1 when the renderer
// refuses the job (a bad graphic field, no ^XZ, ...).
const fs = require("fs");
const { ready } = require("zpl-renderer-js");

(async () => {
  const zpl = fs.readFileSync(process.argv[2], "latin1");
  const prefix = process.argv[3];
  const dpmm = Number(process.argv[4] || 8);
  try {
    const { api } = await ready;
    const labels = await api.zplToBase64MultipleAsync(zpl, 101.6, 101.6, dpmm);
    labels.forEach((png, i) => {
      if (prefix) fs.writeFileSync(`${prefix}-${i}.png`, Buffer.from(png, "base64"));
    });
    console.log(labels.length);
    process.exit(0);
  } catch (e) {
    console.error(String(e));
    process.exit(1);
  }
})();
