// The program's module is a factory (Qt links it so, for its page); called here with the test's
// arguments, it runs main, whose return ends Node with main's status.
const path = require("path");
const [program, ...args] = process.argv.slice(2);
const create = require(path.resolve(program));
create({
    arguments: args,
    quit: (status) => process.exit(status),
}).catch((failure) => {
    console.error(failure);
    process.exit(1);
});
