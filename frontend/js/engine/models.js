// The pharmacokinetic models as the workspace shows them, in the one order
// used everywhere: curves, check boxes, table columns and report columns.
// Adding a model means one entry here (plus its check box and table heading
// in the page and its labels in the catalogues).
import { PK_MODELS } from '../pkCore.js';

export const MODEL_LIST = Object.freeze([
    Object.freeze({
        key: 'DOMINO',
        model: PK_MODELS.DOMINO,
        field: 'domino',
        checkboxId: 'chkDomino',
        columnKey: 'col_domino',
        columnColor: '#53eafd',
    }),
    Object.freeze({
        key: 'CLEMENTS',
        model: PK_MODELS.CLEMENTS,
        field: 'clements',
        checkboxId: 'chkClements',
        columnKey: 'col_clements',
        columnColor: '#5ee9b5',
    }),
    Object.freeze({
        key: 'KAMP',
        model: PK_MODELS.KAMP,
        field: 'kamp',
        checkboxId: 'chkKamp',
        columnKey: 'col_kamp',
        columnColor: '#dab2ff',
    }),
]);

// Columns of the control table and of the report that come before the models.
export const LEADING_COLUMNS = 3;
