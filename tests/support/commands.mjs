// Running a command from a test: `run` resolves with its output or rejects as
// execFile does; `outcome` gives its status and output, failing or not.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const exec = promisify(execFile);

/** `defaults` (a timeout, say) apply to every command, under each call's own options. */
export function commandRunner(defaults = {}) {
    const run = (command, args, options = {}) => exec(command, args, { maxBuffer: 64 << 20, ...defaults, ...options });
    async function outcome(command, args, options) {
        try {
            const { stdout, stderr } = await run(command, args, options);
            return { code: 0, stdout, stderr };
        } catch (error) {
            if (typeof error.code !== 'number') throw error;
            return { code: error.code, stdout: error.stdout, stderr: error.stderr };
        }
    }
    return { run, outcome };
}
